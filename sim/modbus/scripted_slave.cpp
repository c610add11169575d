/*
 * Simulates a scripted Modbus RTU line. One thread reads the master side of a pseudo-terminal and
 * cuts the bytes into requests, either by the length the function code implies or by a quiet gap.
 * It checks each CRC and answers as the addressed station, reshaping the reply per behaviour.
 * Station configs, registers and counters, and the line counters, live under mutex_ so other
 * threads can read and change them meanwhile. When the first station's baud is nonzero, replies
 * wait a frame silence, go out paced byte by byte, and silences and turnarounds are counted.
 */
#include "scripted_slave.h"

#include <poll.h>
#include <sys/prctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstring>
#include <stdexcept>

namespace modbussim {
namespace {

// While bytes are pending, Serve polls with this timeout; 5 ms without a new byte closes a frame
// that RequestLength cannot size.
constexpr int kQuietMs = 5;  // end of a frame of unknown form

struct NameOf {
    Behaviour behaviour;
    const char* name;
};
constexpr NameOf kNames[] = {
    {Behaviour::Normal, "normal"},           {Behaviour::Exception, "exception"},
    {Behaviour::OtherSlave, "other-slave"},  {Behaviour::Split, "split"},
    {Behaviour::ByteByByte, "byte-by-byte"}, {Behaviour::Garbage, "garbage"},
    {Behaviour::BadCrc, "bad-crc"},          {Behaviour::Silent, "silent"},
    {Behaviour::ExtraBytes, "extra-bytes"},
};

uint16_t Word(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<uint16_t>(b[at] << 8 | b[at + 1]);
}

using Clock = std::chrono::steady_clock;

// Sleeps until shortly before `until`, then spins: replies paced to the
// microsecond without holding a core for their whole line time.
void WaitUntil(Clock::time_point until) {
    // Sleeps only when more than 400 us remain. At 1 ms ahead it sleeps until 200 us before and
    // spins the rest; at 300 us ahead it spins the whole time.
    constexpr auto kSpin = std::chrono::microseconds(200);
    if (until - Clock::now() > 2 * kSpin) std::this_thread::sleep_until(until - kSpin);
    while (Clock::now() < until) {
    }
}

}  // namespace

// Rounds up to the next microsecond: 8 characters of 10 bits at 9600 baud are 80,000,000 / 9600 =
// 8333.3, so 8334 us. Baud 0 gives 0, meaning no pacing.
int64_t LineTimeUs(uint64_t characters, uint32_t baud, uint32_t characterBits) {
    if (baud == 0) return 0;
    return static_cast<int64_t>((characters * characterBits * 1'000'000ull + baud - 1) / baud);
}

// Expresses 3.5 characters as 35 tenths: at 9600 baud and 10 bits, 35,000,000 / 9600 rounds up to
// 3646 us. Above 19200 baud the silence is a fixed 1750 us.
int64_t LineSilenceUs(uint32_t baud, uint32_t characterBits) {
    if (baud == 0) return 0;
    if (baud > 19200) return 1750;
    return static_cast<int64_t>((35ull * characterBits * 100'000ull + baud - 1) / baud);
}

// Adds the start bit, data bits, one parity bit for E or O, and the stop bits. "8E1" gives 1 + 8 +
// 1 + 1 = 11 and "7N2" gives 10; parity may be either case, and any other text gives 0.
uint32_t FramingBits(const std::string& framing) {
    if (framing.size() != 3 || framing[0] < '5' || framing[0] > '8') return 0;
    const char parity = static_cast<char>(std::toupper(static_cast<unsigned char>(framing[1])));
    if (parity != 'N' && parity != 'E' && parity != 'O') return 0;
    if (framing[2] != '1' && framing[2] != '2') return 0;
    return 1u + static_cast<uint32_t>(framing[0] - '0') + (parity == 'N' ? 0u : 1u) +
           static_cast<uint32_t>(framing[2] - '0');
}

const char* BehaviourName(Behaviour behaviour) {
    for (const auto& n : kNames) {
        if (n.behaviour == behaviour) return n.name;
    }
    return "?";
}

// Matches exactly, case-sensitively; on failure *behaviour is left unchanged.
bool ParseBehaviour(const std::string& text, Behaviour* behaviour) {
    for (const auto& n : kNames) {
        if (text == n.name) {
            *behaviour = n.behaviour;
            return true;
        }
    }
    return false;
}

// Returns 0 when more bytes are needed and -1 for an unknown function, whose frame only a silence
// can end. Functions 1 to 6 are 8 bytes. For 15 and 16 the byte count sits at index 6, so writing
// two registers (count 4) gives 9 + 4 = 13.
int RequestLength(const std::vector<uint8_t>& bytes) {
    if (bytes.size() < 2) return 0;
    switch (bytes[1]) {
        case 1:
        case 2:
        case 3:
        case 4:
        case 5:
        case 6:
            return 8;
        case 15:
        case 16:
            return bytes.size() < 7 ? 0 : 9 + bytes[6];
        default:
            return -1;
    }
}

ScriptedSlave::ScriptedSlave(const std::string& linkPath, const SlaveConfig& config,
                             const LineConfig& line)
    : ScriptedSlave(linkPath, std::vector<SlaveConfig>{config}, line) {}

// Rejects an empty list and duplicate numbers before the thread starts. stations_ never changes
// size afterwards, so indexes into it stay valid for the server thread.
ScriptedSlave::ScriptedSlave(const std::string& linkPath, const std::vector<SlaveConfig>& slaves,
                             const LineConfig& line)
    : link_(linkPath), line_(line) {
    if (slaves.empty()) throw std::invalid_argument("a line needs at least one slave");
    for (const SlaveConfig& config : slaves) {
        for (const Station& other : stations_) {
            if (other.config.slave == config.slave) {
                throw std::invalid_argument("slave " + std::to_string(config.slave) +
                                            " twice on one line");
            }
        }
        stations_.emplace_back();
        stations_.back().config = config;
    }
    thread_ = std::thread([this] { Serve(); });
}

ScriptedSlave::~ScriptedSlave() {
    stop_ = true;
    thread_.join();
}

// A negative number picks the first station, whose pace stands for the line; an unknown number
// gives null. Find takes no lock: its callers hold mutex_.
ScriptedSlave::Station* ScriptedSlave::Find(int slave) {
    if (slave < 0) return &stations_.front();
    for (Station& station : stations_) {
        if (station.config.slave == slave) return &station;
    }
    return nullptr;
}

const ScriptedSlave::Station* ScriptedSlave::Find(int slave) const {
    return const_cast<ScriptedSlave*>(this)->Find(slave);
}

// An unknown number falls back to the first station, whose whole config, slave number included, is
// then replaced.
void ScriptedSlave::SetConfig(const SlaveConfig& config) {
    std::lock_guard lock(mutex_);
    Station* station = Find(config.slave);
    (station != nullptr ? station : &stations_.front())->config = config;
}

SlaveConfig ScriptedSlave::Config(int slave) const {
    std::lock_guard lock(mutex_);
    const Station* station = Find(slave);
    return station != nullptr ? station->config : SlaveConfig{};
}

// The line-wide counters come from lineCounters_ for any argument. Only requests and replies
// belong to the station, and they are 0 for an unknown number.
SlaveCounters ScriptedSlave::Counters(int slave) const {
    std::lock_guard lock(mutex_);
    SlaveCounters counters = lineCounters_;
    const Station* station = Find(slave);
    counters.requests = station != nullptr ? station->counters.requests : 0;
    counters.replies = station != nullptr ? station->counters.replies : 0;
    return counters;
}

std::vector<uint8_t> ScriptedSlave::LastRequest(int slave) const {
    std::lock_guard lock(mutex_);
    const Station* station = Find(slave);
    return station != nullptr ? station->lastRequest : std::vector<uint8_t>{};
}

std::vector<uint8_t> ScriptedSlave::SlaveNumbers() const {
    std::lock_guard lock(mutex_);
    std::vector<uint8_t> numbers;
    for (const Station& station : stations_) numbers.push_back(station.config.slave);
    return numbers;
}

uint16_t ScriptedSlave::Holding(int slave, uint16_t address) const {
    std::lock_guard lock(mutex_);
    const Station* station = Find(slave);
    return station != nullptr ? station->holding[address] : 0;
}

void ScriptedSlave::SetHolding(int slave, uint16_t address, uint16_t value) {
    std::lock_guard lock(mutex_);
    if (Station* station = Find(slave)) station->holding[address] = value;
}

uint16_t ScriptedSlave::Input(int slave, uint16_t address) const {
    std::lock_guard lock(mutex_);
    const Station* station = Find(slave);
    return station != nullptr ? station->input[address] : 0;
}

void ScriptedSlave::SetInput(int slave, uint16_t address, uint16_t value) {
    std::lock_guard lock(mutex_);
    if (Station* station = Find(slave)) station->input[address] = value;
}

// The driver sets the speed on the slave side, so that side's output speed is compared with
// onlyAtBaud. A rate missing from the table or a failed tcgetattr means the request is not served.
bool ScriptedSlave::AtServedSpeed() const {
    if (line_.onlyAtBaud == 0) return true;
    termios tio{};
    if (tcgetattr(link_.slaveFd(), &tio) != 0) return false;
    static constexpr struct {
        uint32_t baud;
        speed_t speed;
    } kSpeeds[] = {{1200, B1200},   {2400, B2400},   {4800, B4800},   {9600, B9600},
                   {19200, B19200}, {38400, B38400}, {57600, B57600}, {115200, B115200}};
    for (const auto& s : kSpeeds) {
        if (s.baud == line_.onlyAtBaud) return cfgetospeed(&tio) == s.speed;
    }
    return false;
}

void ScriptedSlave::Serve() {
    // Wake-ups on time to the microsecond, for the pacing.
    (void)prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    std::vector<uint8_t> pending;
    std::vector<Clock::time_point> arrived;  // when each pending byte was read
    // Drops the same count from both vectors, which stay equal in length so arrived.front() always
    // dates the first pending byte.
    auto take = [&](size_t length) {
        pending.erase(pending.begin(), pending.begin() + static_cast<ptrdiff_t>(length));
        arrived.erase(arrived.begin(), arrived.begin() + static_cast<ptrdiff_t>(length));
    };
    while (!stop_) {
        pollfd p{link_.masterFd(), POLLIN, 0};
        // 50 ms bounds how long stop_ waits to be noticed on an idle line; with bytes pending, the
        // short timeout acts as the frame-end silence.
        const int timeout = pending.empty() ? 50 : kQuietMs;
        const int ready = poll(&p, 1, timeout);
        if (ready > 0 && (p.revents & POLLIN) != 0) {
            uint8_t buffer[512];
            const ssize_t n = read(link_.masterFd(), buffer, sizeof buffer);
            if (n > 0) {
                pending.insert(pending.end(), buffer, buffer + n);
                arrived.insert(arrived.end(), static_cast<size_t>(n), Clock::now());
            }
        } else if (!pending.empty()) {
            // Silence ends whatever has come: a frame of unknown form, or the
            // remains of a broken one.
            const Clock::time_point end = NoteFrame(arrived.front(), pending.size());
            // Requires at least address, function and two CRC bytes; the CRC is stored low byte
            // first.
            if (pending.size() >= 4 &&
                Crc(pending.data(), pending.size() - 2) ==
                    (pending[pending.size() - 2] | pending[pending.size() - 1] << 8)) {
                Answer(pending, end);
            } else {
                std::lock_guard lock(mutex_);
                ++lineCounters_.badFrames;
            }
            take(pending.size());
            continue;
        } else if (ready <= 0) {
            continue;
        }
        // Several requests can arrive in one read: 16 bytes holding two 8-byte read requests are
        // answered one after the other here.
        for (;;) {
            const int length = RequestLength(pending);
            // On -1 the bytes stay pending until the silence branch judges them; on 0 or a short
            // buffer the loop waits for more.
            if (length <= 0 || pending.size() < static_cast<size_t>(length)) break;
            std::vector<uint8_t> frame(pending.begin(), pending.begin() + length);
            const Clock::time_point end = NoteFrame(arrived.front(), frame.size());
            take(static_cast<size_t>(length));
            if (Crc(frame.data(), frame.size() - 2) ==
                (frame[length - 2] | frame[length - 1] << 8)) {
                Answer(frame, end);
            } else {
                std::lock_guard lock(mutex_);
                ++lineCounters_.badFrames;
                // After a bad CRC the frame boundaries are lost, so everything pending is dropped
                // rather than parsed from a wrong start.
                take(pending.size());
            }
        }
    }
}

// The silence runs from lineFreeAt_, the end of the last frame or reply, to this frame's first
// byte. The returned end is that first byte plus the frame's line time. Unpaced, nothing is
// measured and the first byte's time comes back.
ScriptedSlave::Clock::time_point ScriptedSlave::NoteFrame(Clock::time_point firstByte,
                                                          size_t length) {
    const SlaveConfig line = Config();  // the first slave's: the line's
    if (line.baud == 0) return firstByte;
    if (lineUsed_) {
        const int64_t silenceUs =
            std::chrono::duration_cast<std::chrono::microseconds>(firstByte - lineFreeAt_).count();
        std::lock_guard lock(mutex_);
        ++lineCounters_.silencesMeasured;
        if (silenceUs < LineSilenceUs(line.baud, line.characterBits)) {
            ++lineCounters_.framesTooSoon;
        }
        if (silenceUs < lineCounters_.shortestSilenceUs) {
            lineCounters_.shortestSilenceUs = silenceUs;
        }
    }
    // The pseudo-terminal hands the whole frame over at once; the line would
    // carry it for its line time.
    const Clock::time_point end =
        firstByte + std::chrono::microseconds(LineTimeUs(length, line.baud, line.characterBits));
    // lineFreeAt_ only moves forward, so a frame dated before an earlier end does not shorten the
    // busy time.
    if (!lineUsed_ || end > lineFreeAt_) lineFreeAt_ = end;
    lineUsed_ = true;
    return end;
}

std::vector<uint8_t> ScriptedSlave::NormalReply(const std::vector<uint8_t>& request) {
    std::lock_guard lock(mutex_);
    return ReplyOf(stations_.front(), request);
}

// The normal reply from the station's registers; mutex_ held.
std::vector<uint8_t> ScriptedSlave::ReplyOf(Station& station, const std::vector<uint8_t>& request) {
    std::vector<uint16_t>& holding_ = station.holding;
    std::vector<uint16_t>& input_ = station.input;
    const uint8_t function = request[1];
    std::vector<uint8_t> reply{request[0], function};
    switch (function) {
        case 3:
        case 4: {
            const uint16_t first = Word(request, 2);
            const uint16_t count = Word(request, 4);
            // A count outside 1 to 125 gets exception 3 instead of register data.
            if (count < 1 || count > 125) {
                reply = {request[0], static_cast<uint8_t>(function | 0x80), 3};
                break;
            }
            const std::vector<uint16_t>& table = function == 3 ? holding_ : input_;
            reply.push_back(static_cast<uint8_t>(2 * count));
            for (uint16_t i = 0; i < count; ++i) {
                // The uint16_t cast wraps the address: a first address of 0xFFFF with count 2
                // reads registers 0xFFFF and 0x0000.
                const uint16_t value = table[static_cast<uint16_t>(first + i)];
                reply.push_back(static_cast<uint8_t>(value >> 8));
                reply.push_back(static_cast<uint8_t>(value));
            }
            break;
        }
        case 16: {
            const uint16_t first = Word(request, 2);
            const uint16_t count = Word(request, 4);
            // The byte count must be two per register and the frame exactly 9 plus that count
            // long; otherwise the reply is exception 3.
            if (request[6] != 2 * count || request.size() != 9u + request[6]) {
                reply = {request[0], static_cast<uint8_t>(function | 0x80), 3};
                break;
            }
            for (uint16_t i = 0; i < count; ++i) {
                holding_[static_cast<uint16_t>(first + i)] = Word(request, 7 + 2 * i);
            }
            reply.assign(request.begin(), request.begin() + 6);
            break;
        }
        case 6:
            holding_[Word(request, 2)] = Word(request, 4);
            reply.assign(request.begin(), request.begin() + 6);
            break;
        case 5:
        case 15:
            reply.assign(request.begin(), request.begin() + 6);
            break;
        default:
            reply = {request[0], static_cast<uint8_t>(function | 0x80), 1};
            break;
    }
    AppendCrc(reply);
    return reply;
}

void ScriptedSlave::Pause(uint32_t microseconds) {
    if (microseconds == 0) return;
    WaitUntil(Clock::now() + std::chrono::microseconds(microseconds));
}

// Unpaced, the reply goes out in one write and the time just before it is returned. Paced, byte i
// goes out once the line time of i + 1 characters has passed since start: at 9600 baud and 10
// bits, byte one at 1042 us and byte two at 2084 us.
ScriptedSlave::Clock::time_point ScriptedSlave::SendPaced(const uint8_t* bytes, size_t length,
                                                          const SlaveConfig& line) {
    if (line.baud == 0) {
        const Clock::time_point handedOver = Clock::now();
        link_.Write(bytes, length);
        return handedOver;
    }
    // Each byte is handed over when the line has carried it, counted from the
    // start, so that a late wake-up never makes the frame last longer.
    const auto start = Clock::now();
    Clock::time_point last = start;
    for (size_t i = 0; i < length; ++i) {
        WaitUntil(start +
                  std::chrono::microseconds(LineTimeUs(i + 1, line.baud, line.characterBits)));
        last = Clock::now();
        link_.Write(bytes + i, 1);
    }
    return last;
}

// A request at the wrong speed is counted and dropped. A broadcast is counted and applied by every
// station, with its replies thrown away. An address no station has is ignored without any count.
void ScriptedSlave::Answer(const std::vector<uint8_t>& request, Clock::time_point requestEnd) {
    if (!AtServedSpeed()) {
        std::lock_guard lock(mutex_);
        ++lineCounters_.wrongSpeed;
        return;
    }
    if (request[0] == 0) {  // broadcast: every slave acts, none answers
        std::lock_guard lock(mutex_);
        for (Station& station : stations_) {
            ++station.counters.requests;
            station.lastRequest = request;
            (void)ReplyOf(station, request);
        }
        return;
    }
    size_t index = stations_.size();
    for (size_t i = 0; i < stations_.size(); ++i) {
        if (stations_[i].config.slave == request[0]) index = i;  // numbers are fixed
    }
    if (index < stations_.size()) AnswerAs(index, request, requestEnd);
}

// Copies the config and builds the normal reply under the lock, then releases it, so getters and
// setters are not blocked while the reply waits and is paced. Any register write has taken effect
// by then, whatever the behaviour.
void ScriptedSlave::AnswerAs(size_t index, const std::vector<uint8_t>& request,
                             Clock::time_point requestEnd) {
    SlaveConfig config;
    std::vector<uint8_t> reply;
    {
        std::lock_guard lock(mutex_);
        Station& station = stations_[index];
        config = station.config;
        config.baud = stations_.front().config.baud;  // the line's pace
        config.characterBits = stations_.front().config.characterBits;
        ++station.counters.requests;
        station.lastRequest = request;
        reply = ReplyOf(station, request);
    }
    // A slave on a real line knows that the request has ended only once the
    // line has stayed silent for a frame silence after its last byte.
    if (config.baud != 0) {
        WaitUntil(requestEnd +
                  std::chrono::microseconds(LineSilenceUs(config.baud, config.characterBits)));
    }
    // A silent station has counted the request and applied any write, but sends nothing and counts
    // no reply.
    if (config.behaviour == Behaviour::Silent) return;
    // The delay starts after the frame silence, so the two add up.
    Pause(config.delayMs * 1000);
    switch (config.behaviour) {
        case Behaviour::Exception:
            reply = {request[0], static_cast<uint8_t>(request[1] | 0x80), config.exceptionCode};
            AppendCrc(reply);
            break;
        case Behaviour::OtherSlave:
            // The reply goes out under another address with a freshly computed CRC, so only the
            // address is wrong.
            reply[0] = config.otherSlave;
            reply.resize(reply.size() - 2);
            AppendCrc(reply);
            break;
        case Behaviour::Garbage:
            reply.clear();
            for (size_t i = 0; i < config.garbageLength; ++i) {
                // A linear congruential generator whose state, noise_, persists across replies, so
                // each burst differs; bits 16 to 23 of the state give each byte.
                noise_ = noise_ * 1103515245u + 12345u;
                reply.push_back(static_cast<uint8_t>(noise_ >> 16));
            }
            break;
        case Behaviour::BadCrc:
            reply.back() = static_cast<uint8_t>(reply.back() ^ 0x5A);
            break;
        case Behaviour::ExtraBytes:
            reply.insert(reply.end(), config.garbageLength, 0x55);
            break;
        default:
            break;
    }
    Clock::time_point replyEnd{};
    // Split sends the listed part sizes, then the rest as one part; byte-by-byte sends single
    // bytes. A 9-byte reply with parts 1+7 goes out as 1, 7 and 1 bytes, with partGapMs before
    // every part but the first.
    if (config.behaviour == Behaviour::Split || config.behaviour == Behaviour::ByteByByte) {
        size_t at = 0;
        size_t part = 0;
        while (at < reply.size()) {
            size_t size = 1;
            if (config.behaviour == Behaviour::Split && part < config.partSizes.size()) {
                size = config.partSizes[part];
            } else if (config.behaviour == Behaviour::Split) {
                size = reply.size() - at;
            }
            if (size > reply.size() - at) size = reply.size() - at;
            if (at != 0) Pause(config.partGapMs * 1000);
            replyEnd = SendPaced(reply.data() + at, size, config);
            at += size;
            ++part;
        }
    } else {
        replyEnd = SendPaced(reply.data(), reply.size(), config);
    }
    // The moment the last byte was handed over (taken before its write, so
    // that a delay of this thread never makes the line look busy for longer
    // than it was).
    lineFreeAt_ = replyEnd;
    lineUsed_ = true;
    std::lock_guard lock(mutex_);
    ++stations_[index].counters.replies;
    // With no delay the turnaround is about the frame silence. For example, an 8-byte reply at
    // 9600 baud ends near 3646 + 8334 us after the request; subtracting its 8334 us line time
    // leaves about 3646 us.
    if (config.baud != 0 && !reply.empty()) {
        // The turnaround as the line saw it: from the request's end to the
        // reply's end, less the reply's own line time. A late wake-up of this
        // thread before the first byte, or in the middle of the reply, shows
        // here and nowhere else.
        const int64_t turnaroundUs =
            std::chrono::duration_cast<std::chrono::microseconds>(replyEnd - requestEnd).count() -
            LineTimeUs(reply.size(), config.baud, config.characterBits);
        ++lineCounters_.turnaroundsMeasured;
        lineCounters_.turnaroundUsTotal += turnaroundUs;
        lineCounters_.longestTurnaroundUs =
            std::max(lineCounters_.longestTurnaroundUs, turnaroundUs);
    }
}

}  // namespace modbussim
