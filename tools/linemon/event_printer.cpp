/*
 * Writes monitor events either as lines for people or as one JSON object per line, flushing after
 * each write so that output appears as events happen. Print renders a LineEvent through FrameLine
 * or as JSON fields. PrintStatistics renders the LineStatistics rows, keyed by slave and function,
 * and adds a total. PrintNote writes free text. Every time shown is counted from the origin given
 * to the constructor.
 */
#include "event_printer.h"

#include <cinttypes>

#include "modbus_frame.h"
#include "modbus_names.h"

namespace linemon {
namespace {

constexpr size_t kHexShown = 16;  // bytes of a frame shown in hex on a line

std::string Seconds(int64_t us) {
    char text[32];
    // Whole seconds, then six digits of microseconds: 1234567 us prints as "1.234567".
    std::snprintf(text, sizeof text, "%" PRId64 ".%06" PRId64, us / 1'000'000,
                  (us < 0 ? -us : us) % 1'000'000);
    return text;
}

std::string ShownHex(const std::vector<uint8_t>& bytes) {
    const size_t shown = bytes.size() < kHexShown ? bytes.size() : kHexShown;
    std::string hex = linecodec::HexBytes(bytes.data(), shown);
    // A 20-byte frame shows its first 16 bytes, then " ... (20 bytes)".
    if (bytes.size() > shown) hex += " ... (" + std::to_string(bytes.size()) + " bytes)";
    return hex;
}

std::string FunctionLabel(int slave, int function) {
    // A slave and a function both below zero mark the single row the GRL40 session uses.
    if (slave < 0 && function < 0) return "box exchange";
    // A known slave with no function gets "?".
    if (function < 0) return "?";
    return std::to_string(function) + " " +
           linecodec::ModbusFunctionName(static_cast<uint8_t>(function));
}

}  // namespace

std::string FormatDuration(int64_t us) {
    char text[32];
    // Below a millisecond the time is shown in whole microseconds: 850 gives "850 us" and 12345
    // gives "12.3 ms".
    if (us > -1000 && us < 1000) {
        std::snprintf(text, sizeof text, "%" PRId64 " us", us);
    } else {
        std::snprintf(text, sizeof text, "%.1f ms", static_cast<double>(us) / 1000.0);
    }
    return text;
}

std::string JsonString(const std::string& text) {
    std::string out = "\"";
    for (const char c : text) {
        const auto u = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (u < 0x20) {
            char escape[8];
            std::snprintf(escape, sizeof escape, "\\u%04x", u);
            out += escape;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

EventPrinter::EventPrinter(std::FILE* out, bool json, int64_t originUs)
    : out_(out), json_(json), originUs_(originUs) {}

std::string EventPrinter::FrameLine(const LineEvent& e, int64_t originUs) {
    std::string line = Seconds(e.us - originUs);
    if (e.kind == LineEvent::Kind::NoReply) {
        // A NoReply event has no bytes, so its line shows "!!" with the slave and function instead
        // of hex.
        std::string label = e.slave >= 0 ? "slave " + std::to_string(e.slave) + " " : "";
        label += FunctionLabel(e.slave, e.function);
        return line + " !!  " + label + ": " + e.text;
    }
    // Any other role is shown as "---".
    line += e.role == Role::Request ? " req " : e.role == Role::Reply ? " rep " : " --- ";
    line += ShownHex(e.bytes) + "  " + e.text;
    if (!e.crc.empty()) line += "  CRC " + e.crc;
    // The response and silence times are optional and appear only when set.
    if (e.responseUs) line += "  response " + FormatDuration(*e.responseUs);
    if (e.silenceUs) {
        line += "  silence " + FormatDuration(*e.silenceUs);
        if (e.shortSilence) line += " (under 3.5 characters)";
    }
    if (!e.problem.empty()) line += "  !! " + e.problem;
    return line;
}

void EventPrinter::Print(const LineEvent& e) {
    if (!json_) {
        std::fprintf(out_, "%s\n", FrameLine(e, originUs_).c_str());
        std::fflush(out_);
        return;
    }
    std::string j = "{\"event\":";
    j += e.kind == LineEvent::Kind::NoReply ? "\"no_reply\"" : "\"frame\"";
    j += ",\"t\":" + Seconds(e.us - originUs_);
    // Source, role and hex exist only for frame events. Here the hex is the whole frame, not the
    // cut-down form that ShownHex gives.
    if (e.kind == LineEvent::Kind::Frame) {
        j += ",\"source\":" + JsonString(SourceName(e.source));
        j += ",\"role\":" + JsonString(RoleName(e.role));
        j += ",\"hex\":" + JsonString(linecodec::HexBytes(e.bytes.data(), e.bytes.size()));
    }
    // A negative slave, function or exception code means none, and the field is left out.
    if (e.slave >= 0) j += ",\"slave\":" + std::to_string(e.slave);
    if (e.function >= 0) j += ",\"function\":" + std::to_string(e.function);
    if (e.exceptionCode >= 0) j += ",\"exception\":" + std::to_string(e.exceptionCode);
    j += ",\"text\":" + JsonString(e.text);
    if (!e.crc.empty()) j += ",\"crc\":" + JsonString(e.crc);
    if (e.silenceUs) {
        j += ",\"silence_us\":" + std::to_string(*e.silenceUs);
        j += std::string(",\"short_silence\":") + (e.shortSilence ? "true" : "false");
    }
    if (e.responseUs) j += ",\"response_us\":" + std::to_string(*e.responseUs);
    if (!e.problem.empty()) j += ",\"problem\":" + JsonString(e.problem);
    std::fprintf(out_, "%s}\n", j.c_str());
    std::fflush(out_);
}

void EventPrinter::PrintStatistics(const LineStatistics& statistics, int64_t nowUs) {
    const auto& rows = statistics.Rows();
    if (json_) {
        std::string j =
            "{\"event\":\"statistics\",\"t\":" + Seconds(nowUs - originUs_) + ",\"rows\":[";
        bool first = true;
        for (const auto& [key, r] : rows) {
            j += first ? "{" : ",{";
            first = false;
            // The key's first member is the slave and its second is the function; negative ones
            // are left out.
            if (key.first >= 0) j += "\"slave\":" + std::to_string(key.first) + ",";
            if (key.second >= 0) j += "\"function\":" + std::to_string(key.second) + ",";
            j += "\"requests\":" + std::to_string(r.requests) +
                 ",\"replies\":" + std::to_string(r.replies) +
                 ",\"no_reply\":" + std::to_string(r.noReply) +
                 ",\"crc_errors\":" + std::to_string(r.crcErrors) +
                 ",\"exceptions\":" + std::to_string(r.exceptions) +
                 ",\"other\":" + std::to_string(r.other);
            // Response times are given only for rows that have at least one timed reply.
            if (r.timedReplies > 0) {
                j += ",\"response_mean_us\":" + std::to_string(r.MeanResponseUs()) +
                     ",\"response_worst_us\":" + std::to_string(r.worstResponseUs);
            }
            j += "}";
        }
        std::fprintf(out_, "%s]}\n", j.c_str());
        std::fflush(out_);
        return;
    }
    std::fprintf(out_,
                 "statistics at %s s (replies: normal replies; other: another slave, "
                 "wrong length, no request)\n",
                 Seconds(nowUs - originUs_).c_str());
    std::fprintf(out_, "%-5s %-32s %8s %8s %8s %8s %10s %6s %13s %10s\n", "slave", "function",
                 "requests", "replies", "no reply", "CRC err", "exceptions", "other",
                 "response mean", "worst");
    // Prints one table row, with "-" for the response columns when no reply was timed.
    auto row = [&](const std::string& slave, const std::string& function, const ExchangeCounts& r) {
        const std::string mean = r.timedReplies > 0 ? FormatDuration(r.MeanResponseUs()) : "-";
        const std::string worst = r.timedReplies > 0 ? FormatDuration(r.worstResponseUs) : "-";
        std::fprintf(out_,
                     "%-5s %-32s %8" PRIu64 " %8" PRIu64 " %8" PRIu64 " %8" PRIu64 " %10" PRIu64
                     " %6" PRIu64 " %13s %10s\n",
                     slave.c_str(), function.c_str(), r.requests, r.replies, r.noReply, r.crcErrors,
                     r.exceptions, r.other, mean.c_str(), worst.c_str());
    };
    for (const auto& [key, r] : rows) {
        row(key.first >= 0 ? std::to_string(key.first) : "-", FunctionLabel(key.first, key.second),
            r);
    }
    // A total row would only repeat a single row, so it is printed only when there are two or
    // more.
    if (rows.size() > 1) row("all", "", statistics.Total());
    if (rows.empty()) std::fprintf(out_, "(no frame yet)\n");
    std::fflush(out_);
}

void EventPrinter::PrintNote(const char* kind, const std::string& text) {
    if (json_) {
        std::fprintf(out_, "{\"event\":%s,\"text\":%s}\n", JsonString(kind).c_str(),
                     JsonString(text).c_str());
    } else {
        // For people the kind is dropped, and only the text is shown.
        std::fprintf(out_, "# %s\n", text.c_str());
    }
    std::fflush(out_);
}

}  // namespace linemon
