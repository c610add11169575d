// Our own Modbus RTU slaves on a pseudo-terminal, for what a conforming slave
// never does: exception replies, replies from another slave, replies split
// into parts or sent byte by byte, garbage, CRC errors, silence, slow
// replies, and replies paced at a given baud rate and framing (10 or 11 bits
// a character) for timing figures. One line can carry several slave numbers
// (a multi-drop line), each with its own registers, behaviour and counters.
//
// Normal behaviour: 65536 holding and 65536 input registers per slave;
// function 3 reads holding registers, 4 input registers, 16 and 6 write
// holding registers; 5 and 15 get their normal 8-byte reply. Any other
// function gets exception 01. Requests to a slave number that the line does
// not carry are ignored; slave 0 (broadcast) is served by every slave without
// a reply.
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
    // 0: no pacing; else request and reply take their line time (characterBits
    // a character), the reply starts one frame silence (LineSilenceUs) after
    // the request's end, and the silence before every frame is checked
    // (SlaveCounters). Line properties: on a multi-drop line the first slave's
    // values pace the line.
    uint32_t baud = 0;
    // Bits of one character on the line: start, data, parity, stop. 10 for
    // 8N1; 11 for 8E1, 8O1 and 8N2.
    uint32_t characterBits = 10;
};

// Line time of `characters` characters, microseconds, rounded up.
int64_t LineTimeUs(uint64_t characters, uint32_t baud, uint32_t characterBits);
// The silence that ends a frame: 3.5 characters, rounded up; 1750 us above
// 19200 baud, where the character time no longer sets it.
int64_t LineSilenceUs(uint32_t baud, uint32_t characterBits);
// Bits a character for a framing written as 8N1, 8E1, 8O1, 8N2, 7E2, ...;
// 0 when the text is not one.
uint32_t FramingBits(const std::string& framing);

// What the whole line does, whatever slave is addressed.
struct LineConfig {
    // 0: any; else requests are served only while the port is set to this
    // speed (the pseudo-terminal keeps the speed its user set): a device at
    // another speed hears garbage and stays silent. For line scans.
    uint32_t onlyAtBaud = 0;
};

struct SlaveCounters {
    uint64_t requests = 0;  // frames addressed to this slave with a right CRC
    uint64_t replies = 0;
    // The rest is counted for the line, whatever slave a frame addressed.
    uint64_t badFrames = 0;   // frames with a wrong CRC or cut short
    uint64_t wrongSpeed = 0;  // requests ignored: the port was not at onlyAtBaud
    // On a paced line (baud not 0), for every frame that follows another one
    // (ours or the master's, whatever slave it addresses): the silence from
    // the end of the previous frame on the line to its first byte. A frame
    // whose silence is shorter than 3.5 characters runs into the previous one
    // for every other slave on the line.
    uint64_t silencesMeasured = 0;
    uint64_t framesTooSoon = 0;
    int64_t shortestSilenceUs = INT64_MAX;  // INT64_MAX: none measured
    // On a paced line, for every reply sent: the time from the end of the
    // request on the line to the end of the reply (its last byte handed over),
    // less the reply's own line time: the slave's turnaround as it happened,
    // its late wake-ups included.
    uint64_t turnaroundsMeasured = 0;
    int64_t turnaroundUsTotal = 0;
    int64_t longestTurnaroundUs = 0;
};

class ScriptedSlave {
public:
    // One slave, or several on one line (distinct slave numbers, at least
    // one). Serves from a new thread at once. The functions without a slave
    // number below address the first slave.
    ScriptedSlave(const std::string& linkPath, const SlaveConfig& config,
                  const LineConfig& line = {});
    ScriptedSlave(const std::string& linkPath, const std::vector<SlaveConfig>& slaves,
                  const LineConfig& line = {});
    ~ScriptedSlave();
    ScriptedSlave(const ScriptedSlave&) = delete;
    ScriptedSlave& operator=(const ScriptedSlave&) = delete;

    void SetConfig(const SlaveConfig& config);  // the slave of config.slave, else the first
    SlaveConfig Config(int slave = -1) const;
    SlaveCounters Counters(int slave = -1) const;
    std::vector<uint8_t> LastRequest(int slave = -1) const;
    std::vector<uint8_t> SlaveNumbers() const;

    uint16_t Holding(uint16_t address) const { return Holding(-1, address); }
    void SetHolding(uint16_t address, uint16_t value) { SetHolding(-1, address, value); }
    uint16_t Input(uint16_t address) const { return Input(-1, address); }
    void SetInput(uint16_t address, uint16_t value) { SetInput(-1, address, value); }
    uint16_t Holding(int slave, uint16_t address) const;
    void SetHolding(int slave, uint16_t address, uint16_t value);
    uint16_t Input(int slave, uint16_t address) const;
    void SetInput(int slave, uint16_t address, uint16_t value);

    const PtyLink& link() const { return link_; }

    // The first slave's normal reply to a request (empty for none), from its
    // registers.
    std::vector<uint8_t> NormalReply(const std::vector<uint8_t>& request);

private:
    using Clock = std::chrono::steady_clock;

    struct Station {
        SlaveConfig config;
        SlaveCounters counters;
        std::vector<uint8_t> lastRequest;
        std::vector<uint16_t> holding = std::vector<uint16_t>(65536, 0);
        std::vector<uint16_t> input = std::vector<uint16_t>(65536, 0);
    };

    void Serve();
    // A frame of `length` bytes whose first byte came at firstByte: checks the
    // silence before it and notes when the line carried its last byte, which
    // it returns (firstByte on a line without pacing).
    Clock::time_point NoteFrame(Clock::time_point firstByte, size_t length);
    // requestEnd: when the line carried the request's last byte.
    void Answer(const std::vector<uint8_t>& request, Clock::time_point requestEnd);
    void AnswerAs(size_t station, const std::vector<uint8_t>& request,
                  Clock::time_point requestEnd);
    std::vector<uint8_t> ReplyOf(Station& station, const std::vector<uint8_t>& request);
    bool AtServedSpeed() const;
    // The station of a slave number (-1: the first); nullptr when none.
    Station* Find(int slave);
    const Station* Find(int slave) const;
    // Each byte handed over when the line has carried it (at once without
    // pacing); the moment the last one was handed over.
    Clock::time_point SendPaced(const uint8_t* bytes, size_t length, const SlaveConfig& line);
    void Pause(uint32_t microseconds);

    PtyLink link_;
    LineConfig line_;
    mutable std::mutex mutex_;
    std::vector<Station> stations_;
    SlaveCounters lineCounters_;  // the line's fields of SlaveCounters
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
