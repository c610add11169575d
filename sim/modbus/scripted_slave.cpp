#include "scripted_slave.h"

#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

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

ScriptedSlave::ScriptedSlave(const std::string& linkPath, const SlaveConfig& config)
    : link_(linkPath), config_(config), holding_(65536, 0), input_(65536, 0) {
    thread_ = std::thread([this] { Serve(); });
}

ScriptedSlave::~ScriptedSlave() {
    stop_ = true;
    thread_.join();
}

void ScriptedSlave::SetConfig(const SlaveConfig& config) {
    std::lock_guard lock(mutex_);
    config_ = config;
}

SlaveConfig ScriptedSlave::Config() const {
    std::lock_guard lock(mutex_);
    return config_;
}

SlaveCounters ScriptedSlave::Counters() const {
    std::lock_guard lock(mutex_);
    return counters_;
}

std::vector<uint8_t> ScriptedSlave::LastRequest() const {
    std::lock_guard lock(mutex_);
    return lastRequest_;
}

uint16_t ScriptedSlave::Holding(uint16_t address) const {
    std::lock_guard lock(mutex_);
    return holding_[address];
}

void ScriptedSlave::SetHolding(uint16_t address, uint16_t value) {
    std::lock_guard lock(mutex_);
    holding_[address] = value;
}

uint16_t ScriptedSlave::Input(uint16_t address) const {
    std::lock_guard lock(mutex_);
    return input_[address];
}

void ScriptedSlave::SetInput(uint16_t address, uint16_t value) {
    std::lock_guard lock(mutex_);
    input_[address] = value;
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
                ++counters_.badFrames;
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
                ++counters_.badFrames;
                take(pending.size());
            }
        }
    }
}

void ScriptedSlave::NoteFrame(Clock::time_point firstByte, size_t length) {
    const uint32_t baud = Config().baud;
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
        ++counters_.silencesMeasured;
        if (silenceUs < neededUs) ++counters_.framesTooSoon;
        if (silenceUs < counters_.shortestSilenceUs) counters_.shortestSilenceUs = silenceUs;
    }
    const Clock::time_point end = firstByte + characters(length);
    if (!lineUsed_ || end > lineFreeAt_) lineFreeAt_ = end;
    lineUsed_ = true;
}

std::vector<uint8_t> ScriptedSlave::NormalReply(const std::vector<uint8_t>& request) {
    std::lock_guard lock(mutex_);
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
    const SlaveConfig config = Config();
    if (request[0] != config.slave && request[0] != 0) return;
    {
        std::lock_guard lock(mutex_);
        ++counters_.requests;
        lastRequest_ = request;
    }
    // The request took its line time to arrive; a slave on a real line sees
    // its end only after 3.5 characters of silence.
    if (config.baud != 0) {
        Pause(static_cast<uint32_t>((request.size() * 10 + 35) * 1'000'000ull / config.baud));
    }
    std::vector<uint8_t> reply = NormalReply(request);
    if (request[0] == 0 || config.behaviour == Behaviour::Silent) return;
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
    ++counters_.replies;
}

}  // namespace modbussim
