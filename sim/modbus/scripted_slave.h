// Our own Modbus RTU slave on a pseudo-terminal, for what a conforming slave
// never does: exception replies, replies from another slave, replies split
// into parts or sent byte by byte, garbage, CRC errors, silence, slow
// replies, and replies paced at a given baud rate (10 bits a byte) for timing
// figures.
//
// Normal behaviour: 65536 holding and 65536 input registers; function 3 reads
// holding registers, 4 input registers, 16 writes holding registers; 5, 6 and
// 15 get their normal 8-byte reply. Any other function gets exception 01.
// Requests to another slave number are ignored; slave 0 (broadcast) is served
// without a reply.
#pragma once

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "pty_link.h"

namespace modbussim {

enum class Behaviour {
    Normal,
    Exception,   // function | 0x80 and exceptionCode
    OtherSlave,  // a normal reply carrying slave number otherSlave
    Split,       // the normal reply in parts (partSizes), partGapMs apart
    ByteByByte,  // one byte every partGapMs
    Garbage,     // garbageLength pseudo-random bytes instead of the reply
    BadCrc,      // the normal reply with its CRC spoiled
    Silent,      // no reply at all
    ExtraBytes,  // the normal reply followed by garbageLength more bytes
};

const char* BehaviourName(Behaviour behaviour);
bool ParseBehaviour(const std::string& text, Behaviour* behaviour);

struct SlaveConfig {
    uint8_t slave = 1;
    Behaviour behaviour = Behaviour::Normal;
    uint8_t exceptionCode = 2;
    uint8_t otherSlave = 99;
    std::vector<size_t> partSizes{4, 4};
    uint32_t partGapMs = 20;
    size_t garbageLength = 10;
    uint32_t delayMs = 0;  // reply this much later
    // 0: no pacing; else request and reply take their line time (10 bits a
    // byte), the reply starts 3.5 characters after the request's end, and the
    // silence before every frame is checked (SlaveCounters).
    uint32_t baud = 0;
};

struct SlaveCounters {
    uint64_t requests = 0;  // frames addressed to this slave with a right CRC
    uint64_t replies = 0;
    uint64_t badFrames = 0;  // frames with a wrong CRC or cut short
    // On a paced line (baud not 0), for every frame that follows another one
    // (ours or the master's, whatever slave it addresses): the silence from
    // the end of the previous frame on the line to its first byte. A frame
    // whose silence is shorter than 3.5 characters runs into the previous one
    // for every other slave on the line.
    uint64_t silencesMeasured = 0;
    uint64_t framesTooSoon = 0;
    int64_t shortestSilenceUs = INT64_MAX;  // INT64_MAX: none measured
};

class ScriptedSlave {
public:
    // Serves from a new thread at once.
    ScriptedSlave(const std::string& linkPath, const SlaveConfig& config);
    ~ScriptedSlave();
    ScriptedSlave(const ScriptedSlave&) = delete;
    ScriptedSlave& operator=(const ScriptedSlave&) = delete;

    void SetConfig(const SlaveConfig& config);
    SlaveConfig Config() const;
    SlaveCounters Counters() const;
    std::vector<uint8_t> LastRequest() const;

    uint16_t Holding(uint16_t address) const;
    void SetHolding(uint16_t address, uint16_t value);
    uint16_t Input(uint16_t address) const;
    void SetInput(uint16_t address, uint16_t value);

    const PtyLink& link() const { return link_; }

    // The normal reply to a request (empty for none), from the registers.
    std::vector<uint8_t> NormalReply(const std::vector<uint8_t>& request);

private:
    using Clock = std::chrono::steady_clock;

    void Serve();
    // A frame of `length` bytes whose first byte came at firstByte: checks the
    // silence before it and notes when the line carried its last byte.
    void NoteFrame(Clock::time_point firstByte, size_t length);
    void Answer(const std::vector<uint8_t>& request);
    // The moment the last byte was handed over.
    Clock::time_point SendPaced(const uint8_t* bytes, size_t length, uint32_t baud);
    void Pause(uint32_t microseconds);

    PtyLink link_;
    mutable std::mutex mutex_;
    SlaveConfig config_;
    SlaveCounters counters_;
    std::vector<uint8_t> lastRequest_;
    std::vector<uint16_t> holding_;
    std::vector<uint16_t> input_;
    uint32_t noise_ = 12345;
    // End of the last frame on the line (ours or the master's); none yet
    // while lineUsed_ is false. Serving thread only.
    bool lineUsed_ = false;
    Clock::time_point lineFreeAt_{};
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

// Length of a request from its first bytes: 0 while not yet known, or -1 for
// a function code whose requests have no fixed form.
int RequestLength(const std::vector<uint8_t>& bytes);

}  // namespace modbussim
