// A stand-in for the GRL40 interface box on a pseudo-terminal (the
// line settings, frame format and timing are those of the real box).
//
// The simulator creates a pseudo-terminal pair and a symbolic link
// <comDir>/com<n> to its slave side, so that a driver opening COMn with
// TERVOLAN_COM_DIR=<comDir> (natively), or Wine with COMn mapped to that link,
// reaches it. It reads the driver's requests in pairs of bytes (outputs 0-7,
// outputs 8-14) and answers each with two bytes of inputs (inputs 0-7, inputs
// 8-14 and bit 15), unless told otherwise. A lone byte left for longer than
// kStaleByteMs is dropped so that a new request starts a new pair.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "pty_com_link.h"

namespace grl40sim {

enum class ReplyMode {
    Normal,   // two bytes of inputs
    OneByte,  // the first reply byte only
    Silent,   // no answer
    Garbage,  // three pseudo-random bytes
};

const char* ModeName(ReplyMode mode);
bool ParseMode(const std::string& text, ReplyMode* mode);

// Line time of one byte at 9600 baud (start, 8 data, stop bits): 1.0417 ms.
inline constexpr uint32_t kByteTimeUs = 1'000'000u * 10u / 9600u;  // 1041 us
inline constexpr uint32_t kStaleByteMs = 200;
inline constexpr size_t kHistoryLimit = 4096;

struct SimConfig {
    std::string comDir;    // directory of the link
    int portNumber = 2;    // link name com<portNumber>
    uint16_t inputs = 0;   // bits 0-14 inputs, bit 15 sent as given
    uint32_t delayMs = 0;  // answer this late
    ReplyMode mode = ReplyMode::Normal;
    bool pace9600 = false;  // answer with 9600-baud timing
};

struct SimCounters {
    uint64_t requests = 0;  // complete two-byte requests
    uint64_t replies = 0;   // requests answered (fully or not)
    uint64_t bytesSent = 0;
    uint64_t staleBytes = 0;   // lone bytes dropped to resynchronise
    uint64_t badFrames = 0;    // requests whose second byte had bit 7 set
    uint16_t lastOutputs = 0;  // outputs 0-14 of the latest request
    uint64_t plugs = 0;        // times the device was (re)created
    // The box's own time for each reply sent whole: from the request's
    // arrival (its second byte read) to the write of the reply's last byte.
    uint64_t repliesTimed = 0;
    int64_t replyTimeUsTotal = 0;
};

class BoxSimulator {
public:
    // Called on the serving thread for every request: the outputs (0-14) and
    // the request's ordinal (1 for the first).
    using RequestObserver = std::function<void(uint16_t outputs, uint64_t ordinal)>;

    explicit BoxSimulator(SimConfig config);
    BoxSimulator(const BoxSimulator&) = delete;
    BoxSimulator& operator=(const BoxSimulator&) = delete;
    ~BoxSimulator();

    // Creates the device and starts serving. False (with *error) on failure.
    bool Start(std::string* error = nullptr);
    // Stops serving and removes the device.
    void Stop();

    // Scripting; effective from the next request.
    void SetInputs(uint16_t inputs);
    void SetDelayMs(uint32_t delayMs);
    void SetMode(ReplyMode mode);
    void SetPacing(bool pace9600);
    void SetObserver(RequestObserver observer);

    // Pulls the box out: the pseudo-terminal is closed (a driver holding it
    // sees a dead line) and the link is removed (COMn no longer opens).
    // Answers scheduled but not yet sent are dropped.
    bool Unplug();
    // Plugs it back: a new pseudo-terminal and the link again. A driver that
    // kept the old port must open COMn again (Stop, Start) to reach it.
    bool Plug(std::string* error = nullptr);
    bool Plugged() const;

    SimConfig Config() const;
    SimCounters Counters() const;
    std::vector<uint16_t> OutputHistory() const;  // outputs of each request, oldest first
    void ClearHistory();
    // Waits until at least count requests have come (since Start).
    bool WaitForRequests(uint64_t count, uint32_t timeoutMs) const;

    std::string LinkPath() const;
    std::string SlavePath() const;  // empty while unplugged

private:
    struct Pending {
        int64_t dueUs;
        std::vector<uint8_t> bytes;
        int64_t requestUs;  // arrival of the request answered
        bool lastOfReply;
    };

    enum class PlugRequest { None, Unplug, Plug };

    void Serve();
    bool OpenDevice(std::string* error);  // holds mutex_
    void CloseDevice();                   // holds mutex_
    void ApplyPlugRequest();              // holds mutex_
    bool RequestPlugChange(PlugRequest request, std::string* error);
    void OnByte(uint8_t byte, int64_t nowUs);
    void OnRequest(uint8_t low, uint8_t high, int64_t nowUs);
    void SendDue(int64_t nowUs);
    int PollTimeoutUs(int64_t nowUs) const;
    void Wake();
    uint8_t NextRandom();

    SimConfig config_;
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    RequestObserver observer_;
    SimCounters counters_;
    std::deque<uint16_t> history_;
    std::deque<Pending> pending_;

    ptycom::PtyComLink line_;  // the box's end of the line

    bool haveLoneByte_ = false;
    uint8_t loneByte_ = 0;
    int64_t loneByteUs_ = 0;
    uint32_t random_ = 0x2545F491u;

    PlugRequest plugRequest_ = PlugRequest::None;
    bool plugOk_ = false;
    std::string plugError_;

    // Requests seen by OnRequest, handed to the observer outside the lock.
    std::vector<std::pair<uint16_t, uint64_t>> toObserve_;

    int wakeRead_ = -1;
    int wakeWrite_ = -1;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace grl40sim
