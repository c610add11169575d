// Where the monitor takes its bytes from, on a thread of its own so that
// decoding and printing never hold the line up:
// - relay: between the pseudo-terminal that the driver opens (its master
//   side) and the device, each read passed on at once, then queued;
// - listen: a port that only hears the line; nothing is ever written.
// Every read is stamped with the monotonic clock right after it returns.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "line_bytes.h"

namespace linemon {

// What the relay itself adds: from the return of a read to the return of the
// write that passed its bytes on.
struct RelayFigures {
    uint64_t chunks = 0;
    uint64_t bytesToDevice = 0;
    uint64_t bytesToMaster = 0;
    int64_t totalDelayUs = 0;
    int64_t worstDelayUs = 0;
};

int64_t MonotonicUs();

class LineTap {
public:
    // Relay between masterFd (the driver's side) and deviceFd.
    static LineTap Relay(int masterFd, int deviceFd) { return LineTap(masterFd, deviceFd); }
    // Listen on fd.
    static LineTap Listen(int fd) { return LineTap(-1, fd); }

    LineTap(LineTap&& other) noexcept;
    LineTap(const LineTap&) = delete;
    LineTap& operator=(const LineTap&) = delete;
    ~LineTap();

    bool Start(std::string* error);
    void Stop();

    // The next chunk read, waiting at most until untilUs (MonotonicUs); false
    // when none came. Once the tap has ended (Ended()), false at once.
    bool Next(Chunk* chunk, int64_t untilUs);
    // True once a side has closed or failed; the reason is Failure().
    bool Ended() const { return ended_; }
    std::string Failure() const;
    RelayFigures Figures() const;

private:
    LineTap(int masterFd, int deviceFd);
    void Run();
    // Reads what fd holds, passes it to `to` (relay) and queues it.
    bool Pass(int from, int to, Source source);
    void End(const std::string& why);

    int masterFd_;
    int deviceFd_;
    int wakeRead_ = -1;
    int wakeWrite_ = -1;
    std::thread thread_;
    mutable std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<Chunk> queue_;
    RelayFigures figures_;
    std::string failure_;
    std::atomic<bool> ended_{false};
    std::atomic<bool> stop_{false};
};

}  // namespace linemon
