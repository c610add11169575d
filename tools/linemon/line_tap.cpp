/*
 * Runs a reader thread that polls the device and, when relaying, the driver's pseudo-terminal
 * master as well. Each read is passed on to the other side and then queued with its time stamp.
 * Start creates a non-blocking self-pipe whose read end is polled too, so that Stop can wake a
 * poll that waits without a time-out. Next takes chunks off the queue, waiting on a condition
 * variable. One mutex guards the queue, the figures and the failure text, and End keeps only the
 * first failure.
 */
#include "line_tap.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

namespace linemon {
namespace {

constexpr size_t kReadSize = 4096;
constexpr int kWriteWaitMs = 2000;  // a device that takes nothing for this long is stuck

// Writes every byte, waiting for room when the device's queue is full.
bool WriteAll(int fd, const uint8_t* bytes, size_t length) {
    size_t done = 0;
    // The deadline covers the whole write, not each partial write: 2000 ms from the first attempt.
    const int64_t giveUpUs = MonotonicUs() + int64_t{kWriteWaitMs} * 1000;
    while (done < length) {
        const ssize_t n = write(fd, bytes + done, length - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
            continue;
        }
        // EAGAIN means the device's queue is full on this non-blocking descriptor; a return of 0
        // also goes on to wait.
        if (n < 0 && errno != EAGAIN && errno != EINTR) return false;
        if (MonotonicUs() > giveUpUs) return false;
        pollfd p{fd, POLLOUT, 0};
        (void)poll(&p, 1, 10);
    }
    return true;
}

}  // namespace

int64_t MonotonicUs() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// The descriptors are not closed anywhere in this class; the caller keeps them.
LineTap::LineTap(int masterFd, int deviceFd) : masterFd_(masterFd), deviceFd_(deviceFd) {}

LineTap::LineTap(LineTap&& other) noexcept
    : masterFd_(other.masterFd_), deviceFd_(other.deviceFd_) {
    // The moved-from tap keeps no descriptors and has no joinable thread, so its destructor's Stop
    // returns at once.
    other.masterFd_ = other.deviceFd_ = -1;
}

LineTap::~LineTap() { Stop(); }

bool LineTap::Start(std::string* error) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
        *error = std::string("pipe: ") + std::strerror(errno);
        return false;
    }
    wakeRead_ = fds[0];
    wakeWrite_ = fds[1];
    // The pipe exists before the thread starts, so Run's first poll already watches the wake
    // descriptor.
    thread_ = std::thread([this] { Run(); });
    return true;
}

void LineTap::Stop() {
    // A tap that was never started, or has already stopped, has no thread to join.
    if (!thread_.joinable()) return;
    stop_ = true;
    const char c = 1;
    (void)!write(wakeWrite_, &c, 1);
    thread_.join();
    close(wakeRead_);
    close(wakeWrite_);
    wakeRead_ = wakeWrite_ = -1;
}

void LineTap::End(const std::string& why) {
    std::lock_guard lock(mutex_);
    if (failure_.empty()) failure_ = why;
    ended_ = true;
    ready_.notify_all();
}

std::string LineTap::Failure() const {
    std::lock_guard lock(mutex_);
    return failure_;
}

RelayFigures LineTap::Figures() const {
    std::lock_guard lock(mutex_);
    return figures_;
}

bool LineTap::Pass(int from, int to, Source source) {
    uint8_t buffer[kReadSize];
    const ssize_t n = read(from, buffer, sizeof buffer);
    const int64_t readUs = MonotonicUs();
    // A read of 0 is end of file, meaning the other side closed.
    if (n == 0 || (n < 0 && errno != EAGAIN && errno != EINTR)) {
        End(source == Source::Master ? "the driver's side of the line closed"
                                     : "the device's side of the line closed");
        return false;
    }
    // EAGAIN or EINTR means nothing was read this time, and the tap keeps running.
    if (n < 0) return true;
    const auto length = static_cast<size_t>(n);
    int64_t delayUs = 0;
    if (to >= 0) {
        if (!WriteAll(to, buffer, length)) {
            End(std::string("cannot pass bytes on to the ") +
                (source == Source::Master ? "device: " : "driver: ") + std::strerror(errno));
            return false;
        }
        // Only a relayed read has a delay; in listen mode the figures stay untouched.
        delayUs = MonotonicUs() - readUs;
    }
    // The lock is taken only after the write, so a slow write never blocks Next.
    std::lock_guard lock(mutex_);
    if (to >= 0) {
        ++figures_.chunks;
        (source == Source::Master ? figures_.bytesToDevice : figures_.bytesToMaster) += length;
        figures_.totalDelayUs += delayUs;
        if (delayUs > figures_.worstDelayUs) figures_.worstDelayUs = delayUs;
    }
    queue_.push_back(Chunk{source, readUs, std::vector<uint8_t>(buffer, buffer + length)});
    ready_.notify_all();
    return true;
}

void LineTap::Run() {
    const bool relay = masterFd_ >= 0;
    while (!stop_) {
        pollfd fds[3] = {{wakeRead_, POLLIN, 0}, {deviceFd_, POLLIN, 0}, {masterFd_, POLLIN, 0}};
        // In listen mode only the first two entries are polled, so the -1 master descriptor is
        // left out; the -1 time-out waits for data or for the wake byte.
        const int ready = poll(fds, relay ? 3 : 2, -1);
        if (ready < 0) {
            if (errno == EINTR) continue;
            End(std::string("poll: ") + std::strerror(errno));
            return;
        }
        // The wake byte is never read back, so going round again leads straight to the stop_ test.
        if ((fds[0].revents & POLLIN) != 0) continue;  // Stop
        const Source deviceSource = relay ? Source::Device : Source::Line;
        // POLLHUP and POLLERR also lead to a read, which then returns 0 or an error and ends the
        // tap with a reason.
        if ((fds[1].revents & (POLLIN | POLLHUP | POLLERR)) != 0 &&
            !Pass(deviceFd_, relay ? masterFd_ : -1, deviceSource)) {
            return;
        }
        if (relay && (fds[2].revents & (POLLIN | POLLHUP | POLLERR)) != 0 &&
            !Pass(masterFd_, deviceFd_, Source::Master)) {
            return;
        }
    }
}

bool LineTap::Next(Chunk* chunk, int64_t untilUs) {
    std::unique_lock lock(mutex_);
    for (;;) {
        if (!queue_.empty()) {
            *chunk = std::move(queue_.front());
            queue_.pop_front();
            return true;
        }
        // Chunks queued before the end are still handed out; false comes only once the queue is
        // empty.
        if (ended_) return false;
        const int64_t now = MonotonicUs();
        if (now >= untilUs) return false;
        // A notify, a spurious wake-up or the deadline all lead back round the loop, which checks
        // again.
        ready_.wait_for(lock, std::chrono::microseconds(untilUs - now));
    }
}

}  // namespace linemon
