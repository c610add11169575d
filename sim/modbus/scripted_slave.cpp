#include "scripted_slave.h"

#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <stdexcept>

namespace modbussim {
namespace {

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

}  // namespace

const char* BehaviourName(Behaviour behaviour) {
    for (const auto& n : kNames) {
        if (n.behaviour == behaviour) return n.name;
    }
    return "?";
}

bool ParseBehaviour(const std::string& text, Behaviour* behaviour) {
    for (const auto& n : kNames) {
        if (text == n.name) {
            *behaviour = n.behaviour;
            return true;
        }
    }
    return false;
}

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
    std::vector<uint8_t> pending;
    std::vector<Clock::time_point> arrived;  // when each pending byte was read
    auto take = [&](size_t length) {
        pending.erase(pending.begin(), pending.begin() + static_cast<ptrdiff_t>(length));
        arrived.erase(arrived.begin(), arrived.begin() + static_cast<ptrdiff_t>(length));
    };
    while (!stop_) {
        pollfd p{link_.masterFd(), POLLIN, 0};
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
            NoteFrame(arrived.front(), pending.size());
            if (pending.size() >= 4 &&
                Crc(pending.data(), pending.size() - 2) ==
                    (pending[pending.size() - 2] | pending[pending.size() - 1] << 8)) {
                Answer(pending);
            } else {
                std::lock_guard lock(mutex_);
                ++lineCounters_.badFrames;
            }
            take(pending.size());
            continue;
        } else if (ready <= 0) {
            continue;
        }
        for (;;) {
            const int length = RequestLength(pending);
            if (length <= 0 || pending.size() < static_cast<size_t>(length)) break;
            std::vector<uint8_t> frame(pending.begin(), pending.begin() + length);
            NoteFrame(arrived.front(), frame.size());
            take(static_cast<size_t>(length));
            if (Crc(frame.data(), frame.size() - 2) ==
                (frame[length - 2] | frame[length - 1] << 8)) {
                Answer(frame);
            } else {
                std::lock_guard lock(mutex_);
                ++lineCounters_.badFrames;
                take(pending.size());
            }
        }
    }
}

void ScriptedSlave::NoteFrame(Clock::time_point firstByte, size_t length) {
    const uint32_t baud = Config().baud;  // the first slave's: the line's
    if (baud == 0) return;
    // A character of 10 bits; the pseudo-terminal hands the whole frame over
    // at once, the line would carry it for its line time.
    const auto characters = [baud](uint64_t count) {
        return std::chrono::microseconds(count * 10'000'000ull / baud);
    };
    if (lineUsed_) {
        const int64_t silenceUs =
            std::chrono::duration_cast<std::chrono::microseconds>(firstByte - lineFreeAt_).count();
        // 3.5 characters of 10 bits; 1750 us above 19200 baud.
        const int64_t neededUs = baud > 19200 ? 1750 : static_cast<int64_t>(35'000'000ull / baud);
        std::lock_guard lock(mutex_);
        ++lineCounters_.silencesMeasured;
        if (silenceUs < neededUs) ++lineCounters_.framesTooSoon;
        if (silenceUs < lineCounters_.shortestSilenceUs) {
            lineCounters_.shortestSilenceUs = silenceUs;
        }
    }
    const Clock::time_point end = firstByte + characters(length);
    if (!lineUsed_ || end > lineFreeAt_) lineFreeAt_ = end;
    lineUsed_ = true;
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
            if (count < 1 || count > 125) {
                reply = {request[0], static_cast<uint8_t>(function | 0x80), 3};
                break;
            }
            const std::vector<uint16_t>& table = function == 3 ? holding_ : input_;
            reply.push_back(static_cast<uint8_t>(2 * count));
            for (uint16_t i = 0; i < count; ++i) {
                const uint16_t value = table[static_cast<uint16_t>(first + i)];
                reply.push_back(static_cast<uint8_t>(value >> 8));
                reply.push_back(static_cast<uint8_t>(value));
            }
            break;
        }
        case 16: {
            const uint16_t first = Word(request, 2);
            const uint16_t count = Word(request, 4);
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
    const auto until = std::chrono::steady_clock::now() + std::chrono::microseconds(microseconds);
    // Sleep most of the time, spin the last part for a precise pace.
    if (microseconds > 2000)
        std::this_thread::sleep_for(std::chrono::microseconds(microseconds - 1000));
    while (std::chrono::steady_clock::now() < until) {
    }
}

ScriptedSlave::Clock::time_point ScriptedSlave::SendPaced(const uint8_t* bytes, size_t length,
                                                          uint32_t baud) {
    if (baud == 0) {
        const Clock::time_point handedOver = Clock::now();
        link_.Write(bytes, length);
        return handedOver;
    }
    // One byte is 10 bits on the line (start, 8 data, stop); each is handed
    // over when the line has carried it.
    const auto start = Clock::now();
    Clock::time_point handedOver = start;
    for (size_t i = 0; i < length; ++i) {
        const auto due = start + std::chrono::microseconds((i + 1) * 10'000'000ull / baud);
        while ((handedOver = Clock::now()) < due) {
        }
        link_.Write(bytes + i, 1);
    }
    return handedOver;
}

void ScriptedSlave::Answer(const std::vector<uint8_t>& request) {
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
    if (index < stations_.size()) AnswerAs(index, request);
}

void ScriptedSlave::AnswerAs(size_t index, const std::vector<uint8_t>& request) {
    SlaveConfig config;
    std::vector<uint8_t> reply;
    {
        std::lock_guard lock(mutex_);
        Station& station = stations_[index];
        config = station.config;
        config.baud = stations_.front().config.baud;  // the line's pace
        ++station.counters.requests;
        station.lastRequest = request;
        reply = ReplyOf(station, request);
    }
    // The request took its line time to arrive; a slave on a real line sees
    // its end only after 3.5 characters of silence.
    if (config.baud != 0) {
        Pause(static_cast<uint32_t>((request.size() * 10 + 35) * 1'000'000ull / config.baud));
    }
    if (config.behaviour == Behaviour::Silent) return;
    Pause(config.delayMs * 1000);
    switch (config.behaviour) {
        case Behaviour::Exception:
            reply = {request[0], static_cast<uint8_t>(request[1] | 0x80), config.exceptionCode};
            AppendCrc(reply);
            break;
        case Behaviour::OtherSlave:
            reply[0] = config.otherSlave;
            reply.resize(reply.size() - 2);
            AppendCrc(reply);
            break;
        case Behaviour::Garbage:
            reply.clear();
            for (size_t i = 0; i < config.garbageLength; ++i) {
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
            replyEnd = SendPaced(reply.data() + at, size, config.baud);
            at += size;
            ++part;
        }
    } else {
        replyEnd = SendPaced(reply.data(), reply.size(), config.baud);
    }
    // The moment the last byte was handed over (taken before its write, so
    // that a delay of this thread never makes the line look busy for longer
    // than it was).
    lineFreeAt_ = replyEnd;
    lineUsed_ = true;
    std::lock_guard lock(mutex_);
    ++stations_[index].counters.replies;
}

}  // namespace modbussim
