// A simulator program run as a child process, so that its allocations are
// its own and not counted with the program's (allocation_counter.h). Its
// standard input is a pipe for commands, its standard output a pipe read for
// its answers, its standard error goes to /dev/null. Once started, Send and
// WaitFor use fixed buffers and system calls only: they allocate nothing.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace benchsupport {

class SimulatorProcess {
public:
    SimulatorProcess() = default;
    ~SimulatorProcess();  // SIGTERM, then waits for it
    SimulatorProcess(const SimulatorProcess&) = delete;
    SimulatorProcess& operator=(const SimulatorProcess&) = delete;

    // Runs program with arguments; false when it cannot be started.
    bool Start(const std::string& program, const std::vector<std::string>& arguments);
    // Writes one command line (the newline is added).
    bool Send(const char* line);
    // Reads its output until a line that contains text; false after timeoutMs.
    bool WaitFor(const char* text, int timeoutMs);

private:
    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    char line_[512] = {};
    size_t lineLength_ = 0;
};

// Waits until a file (a simulator's com<n> link) exists; false after timeoutMs.
bool WaitForFile(const char* path, int timeoutMs);

}  // namespace benchsupport
