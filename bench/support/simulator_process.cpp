/*
 * Spawns a program with its standard input and output on pipes, writes newline-terminated commands
 * to it, and scans its output line by line for a substring before a deadline. Send and WaitFor use
 * the descriptors that Start stores. WaitFor keeps a partly read line in the object between calls.
 * The destructor sends SIGTERM, reaps the child and closes both pipe ends.
 */
#include "simulator_process.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstring>

extern char** environ;

namespace benchsupport {
namespace {

// Monotonic milliseconds, so changes to the wall clock cannot stretch a deadline; tv_sec 5 and
// tv_nsec 250000000 give 5250.
int64_t NowMs() {
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return int64_t{t.tv_sec} * 1000 + t.tv_nsec / 1'000'000;
}

}  // namespace

bool SimulatorProcess::Start(const std::string& program,
                             const std::vector<std::string>& arguments) {
    int toChild[2];
    int fromChild[2];
    // With close-on-exec the parent's pipe ends do not reach the child; the dup2 copies on 0 and 1
    // are not close-on-exec, so only those survive the exec.
    if (pipe2(toChild, O_CLOEXEC) != 0) return false;
    if (pipe2(fromChild, O_CLOEXEC) != 0) {
        close(toChild[0]);
        close(toChild[1]);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, toChild[0], 0);
    posix_spawn_file_actions_adddup2(&actions, fromChild[1], 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    // posix_spawn takes program as a path and does no PATH search.
    const int result = posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent drops the child's ends so that reading output_ sees end of file once the child
    // exits.
    close(toChild[0]);
    close(fromChild[1]);
    input_ = toChild[1];
    output_ = fromChild[0];
    if (result != 0) pid_ = -1;
    return result == 0;
}

SimulatorProcess::~SimulatorProcess() {
    if (pid_ > 0) {
        kill(pid_, SIGTERM);
        int status = 0;
        waitpid(pid_, &status, 0);
    }
    if (input_ >= 0) close(input_);
    if (output_ >= 0) close(output_);
}

bool SimulatorProcess::Send(const char* line) {
    if (input_ < 0) return false;
    const size_t length = std::strlen(line);
    return write(input_, line, length) == static_cast<ssize_t>(length) &&
           write(input_, "\n", 1) == 1;
}

bool SimulatorProcess::WaitFor(const char* text, int timeoutMs) {
    if (output_ < 0) return false;
    const int64_t end = NowMs() + timeoutMs;
    for (;;) {
        const int64_t left = end - NowMs();
        if (left <= 0) return false;
        pollfd p{output_, POLLIN, 0};
        // A timeout or an interrupted poll goes round again, and the time left is recomputed.
        if (poll(&p, 1, static_cast<int>(left)) <= 0) continue;
        char c = 0;
        if (read(output_, &c, 1) != 1) return false;  // the program ended
        if (c != '\n') {
            // Characters past 511 are dropped, which keeps room for the terminator.
            if (lineLength_ + 1 < sizeof line_) line_[lineLength_++] = c;
            continue;
        }
        line_[lineLength_] = '\0';
        lineLength_ = 0;
        if (std::strstr(line_, text) != nullptr) return true;
    }
}

bool WaitForFile(const char* path, int timeoutMs) {
    const int64_t end = NowMs() + timeoutMs;
    struct stat info {};
    while (stat(path, &info) != 0) {
        if (NowMs() >= end) return false;
        usleep(5000);
    }
    return true;
}

}  // namespace benchsupport
