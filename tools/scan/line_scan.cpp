/*
 * Carries out the scan of one port. For each speed and parity the port is set, then each slave
 * gets a one-register read with a Modbus CRC, and the reply is collected by polling the input
 * queue and sorted into one answer kind. RunScan restores the port's earlier settings when it
 * could read them, closes the port, stops early when the observer asks or when a format cannot be
 * set, and keeps only the probes that heard something. WorstCaseMs estimates the duration from the
 * same per-probe costs, and ParseNumberList turns range lists into sorted, distinct numbers.
 */
#include "line_scan.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

#include "modbus_crc.h"
#include "modbus_frame.h"
#include "platform/clock.h"
#include "platform/serial.h"

namespace linescan {
namespace {

namespace serial = platform::serial;

// Reads return at once with what is there.
constexpr serial::Timeouts kNoWait{0xFFFFFFFFu, 0, 0, 0, 1000};

// Builds the text from the platform's last error code, so it must be called right after the call
// that failed.
std::string SystemError(const char* what, int port) {
    return std::string(what) + " COM" + std::to_string(port) + " (" + serial::DevicePath(port) +
           "): error " + std::to_string(serial::LastError());
}

bool SetFormat(serial::Handle handle, const ScanPlan& plan, uint32_t baud, char parity) {
    serial::LineState state{};
    if (!serial::GetState(handle, state)) return false;
    serial::SetLineSettings(state, {baud, parity, plan.dataBits, plan.stopBits});
    serial::SetBinaryMode(state, true);
    serial::SetParityCheck(state, parity != 'N');
    serial::SetRtsControl(state, serial::RtsControl::Enable);
    return serial::SetState(handle, state) && serial::SetTimeouts(handle, kNoWait);
}

void Classify(Probe& probe, const ScanPlan& plan) {
    const std::vector<uint8_t>& r = probe.reply;
    if (r.empty()) {
        probe.answer = Answer::Silent;
        return;
    }
    const int length = linecodec::ModbusReplyLength(r.data(), r.size());
    // A reply is readable only if its announced length matches exactly, its CRC holds and its
    // function, with the exception bit masked off, is the one asked; anything else is garbled,
    // even with the right slave number.
    if (length <= 0 || r.size() != static_cast<size_t>(length) ||
        !linecodec::ModbusCrcMatches(r.data(), r.size()) || (r[1] & 0x7F) != plan.function) {
        probe.answer = Answer::Garbled;
        return;
    }
    // Set for every readable reply, so that OtherSlave can show who answered.
    probe.answeredBy = r[0];
    if (r[0] != probe.slave) {
        probe.answer = Answer::OtherSlave;
    } else if ((r[1] & 0x80) != 0) {
        probe.answer = Answer::Exception;
        probe.exceptionCode = r[2];
    } else {
        probe.answer = Answer::Normal;
        // A normal reply is slave, function, byte count, data; with a count of 2, bytes 3 and 4
        // hold the register, high byte first.
        if (r[2] >= 2) probe.value = static_cast<uint16_t>(r[3] << 8 | r[4]);
    }
}

// One request and what came back within the time-out (a reply ends early
// once it holds the length its first bytes announce).
Probe Ask(serial::Handle handle, const ScanPlan& plan, uint32_t baud, char parity, int slave) {
    Probe probe;
    probe.baud = baud;
    probe.parity = parity;
    probe.slave = slave;
    // Register address high then low, then a quantity of one register as 0, 1; the CRC follows.
    std::vector<uint8_t> request{static_cast<uint8_t>(slave),
                                 plan.function,
                                 static_cast<uint8_t>(plan.address >> 8),
                                 static_cast<uint8_t>(plan.address),
                                 0,
                                 1};
    linecodec::AppendModbusCrc(request);
    // Purging first drops late bytes from the previous probe, so they are not taken as this reply.
    serial::Purge(handle, serial::kPurgeRxClear | serial::kPurgeTxClear);
    uint32_t written = 0;
    serial::Write(handle, request.data(), static_cast<uint32_t>(request.size()), &written);
    const linecodec::LineFormat format{baud, parity, plan.dataBits, plan.stopBits};
    // The request's own line time counts before the time-out.
    const uint64_t sentUs = platform::MicrosecondCount();
    // With a 100 ms time-out and 8 ms of request line time, the first deadline falls 108 ms after
    // sending.
    const uint64_t deadlineUs =
        sentUs + linecodec::CharactersUs(format, request.size()) + uint64_t{plan.timeoutMs} * 1000;
    uint64_t firstUs = 0;
    uint64_t endUs = deadlineUs;
    for (;;) {
        serial::QueueStatus status{};
        // ClearErrors also gives the count of waiting bytes; only that many are read, at most 256
        // per pass.
        if (serial::ClearErrors(handle, nullptr, &status) && status.inQueue > 0) {
            uint8_t buffer[256];
            uint32_t got = 0;
            const uint32_t want = std::min<uint32_t>(status.inQueue, sizeof buffer);
            if (serial::Read(handle, buffer, want, &got) && got > 0) {
                const uint64_t now = platform::MicrosecondCount();
                if (probe.reply.empty()) firstUs = now;
                probe.reply.insert(probe.reply.end(), buffer, buffer + got);
                // A reply under way may take the time-out again after each
                // byte: an adapter or a slow slave may deliver it in pieces.
                endUs = std::max(endUs, now + uint64_t{plan.timeoutMs} * 1000);
            }
            const int length = linecodec::ModbusReplyLength(probe.reply.data(), probe.reply.size());
            // Stops as soon as the reply holds the length its first bytes announce.
            if (length > 0 && probe.reply.size() >= static_cast<size_t>(length)) break;
            // Without this cap, steady noise would keep pushing endUs forward and the probe would
            // never end.
            if (probe.reply.size() > 255) break;
        }
        // With no bytes the loop ends at the first deadline; once bytes arrive, it ends one
        // time-out after the last read.
        if (platform::MicrosecondCount() > endUs) break;
        platform::SleepMs(1);
    }
    // Counts from just after Write returned to the read that brought the first bytes, truncated to
    // whole milliseconds.
    if (!probe.reply.empty()) probe.responseMs = static_cast<uint32_t>((firstUs - sentUs) / 1000);
    // The silence before the next request, and whatever else comes in it.
    platform::SleepMs(linecodec::FrameSilenceUs(format) / 1000 + 1);
    Classify(probe, plan);
    return probe;
}

}  // namespace

const char* AnswerName(Answer answer) {
    switch (answer) {
        case Answer::Normal:
            return "answers";
        case Answer::Exception:
            return "exception";
        case Answer::OtherSlave:
            return "other-slave";
        case Answer::Garbled:
            return "garbled";
        case Answer::Silent:
            return "silent";
    }
    return "?";
}

uint64_t WorstCaseMs(const ScanPlan& plan) {
    uint64_t total = 0;
    for (const uint32_t baud : plan.bauds) {
        for (const char parity : plan.parities) {
            const linecodec::LineFormat format{baud, parity, plan.dataBits, plan.stopBits};
            // Per probe: the time-out, the line time of the 8-byte request, the silence sleep and
            // 2 ms of slack; 100, 8 and 2 ms give 112 ms, so 247 slaves at two speeds and two
            // parities come to about 110.7 s.
            const uint64_t oneMs = plan.timeoutMs + linecodec::CharactersUs(format, 8) / 1000 +
                                   linecodec::FrameSilenceUs(format) / 1000 + 2;
            total += oneMs * plan.slaves.size();
        }
    }
    return total;
}

bool RunScan(const ScanPlan& plan, const ScanObserver& observer, std::vector<Probe>* heard,
             std::string* error) {
    serial::Handle handle = serial::Open(plan.port, serial::OpenMode::Plain);
    if (handle == nullptr) {
        *error = SystemError("cannot open", plan.port);
        return false;
    }
    serial::LineState original{};
    const bool haveOriginal = serial::GetState(handle, original);
    // done counts probes actually sent, so after a stop it stays short of total.
    const size_t total = plan.bauds.size() * plan.parities.size() * plan.slaves.size();
    size_t done = 0;
    bool ok = true;
    for (const uint32_t baud : plan.bauds) {
        for (const char parity : plan.parities) {
            if (!SetFormat(handle, plan, baud, parity)) {
                *error = SystemError("cannot set the line format of", plan.port) + " at " +
                         std::to_string(baud) + " baud, parity " + parity;
                ok = false;
                // A format that cannot be set ends the whole scan, because the outer loop also
                // breaks on !ok.
                break;
            }
            for (const int slave : plan.slaves) {
                // A stop ends only this slave loop; each remaining format is still set and then
                // breaks at its first slave, and the scan returns true.
                if (observer.stopRequested && observer.stopRequested()) break;
                if (observer.before) observer.before(baud, parity, slave, done, total);
                const Probe probe = Ask(handle, plan, baud, parity, slave);
                ++done;
                if (probe.answer != Answer::Silent) heard->push_back(probe);
                if (observer.after) observer.after(probe);
            }
        }
        if (!ok) break;
    }
    // Only restored when the earlier state could be read, so settings that were never read are not
    // written back.
    if (haveOriginal) serial::SetState(handle, original);
    serial::Close(handle);
    return ok;
}

bool ParseNumberList(const std::string& text, int low, int high, std::vector<int>* numbers) {
    std::vector<int> out;
    std::istringstream in(text);
    std::string part;
    while (std::getline(in, part, ',')) {
        int first = 0;
        int last = 0;
        char dash = 0;
        char extra = 0;
        // Reads a number, an optional dash and second number, and anything after: "5" gives 1
        // field, "20-22" gives 3, while "5x" gives 2 and "20-22x" gives 4, and both are refused.
        const int fields = std::sscanf(part.c_str(), "%d%c%d%c", &first, &dash, &last, &extra);
        if (fields == 1) {
            last = first;
        } else if (fields != 3 || dash != '-') {
            return false;
        }
        // A range must lie within [low, high] and not run backwards; "9-5" is refused.
        if (first < low || last > high || first > last) return false;
        for (int n = first; n <= last; ++n) out.push_back(n);
    }
    // An empty text gives no parts and fails here; sorting and dropping repeats makes "3,1-3" give
    // 1, 2, 3.
    if (out.empty()) return false;
    std::sort(out.begin(), out.end());
    out.erase(std::unique(out.begin(), out.end()), out.end());
    *numbers = out;
    return true;
}

}  // namespace linescan
