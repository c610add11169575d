/*
 * Turns a copy of tavrin's settings into warnings for the host's check. CheckTavrinUse runs the
 * port and line checks once. It then checks each initialisation frame, each watch-dog and each
 * request, and last the overlap of read requests with the two error words. Every warning names its
 * setting through Key, which formats the settings key of a stem, instance and row, so the message
 * points at the entry to edit. Frames and requests are judged with the helpers of Frame and
 * Request (Sent, Registers, TooLarge, Span), and findings only accumulate in the CheckFindings
 * passed down.
 */
#include "tavrin_checks.h"

#include <cstdio>

#include "framework/settings_table.h"

namespace refhost::tavrin_plugin {
namespace {

// Builds the key in a fixed 128-byte buffer. CheckPort passes row -1 for settings that have no
// list row, and the other callers pass the entry's list position.
std::string Key(const char* stem, uint32_t instance, int32_t row) {
    char key[128];
    framework::FormatSettingKey(stem, instance, row, false, key, sizeof key);
    return key;
}

// The position is both the number shown and the key row, so both count from 0, as SettingsOfRecord
// numbers the requests.
std::string RequestAt(const Request& r, uint32_t instance, const char* stem) {
    return "request " + std::to_string(r.position) + " (" + Key(stem, instance, r.position) + ")";
}

// Accepts both letter cases, so "0a" and "0A" pass alike.
bool IsHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// Tells the two frame lists apart: the word used in messages, and the key prefix that gets a field
// name such as "trame" or "escl" and then "_" appended.
struct FrameList {
    const char* name;        // "watch-dog"
    const char* stemPrefix;  // "tavrin_pc32_wd" or "tavrin_pc32_amorce"
};
constexpr FrameList kWatchdogs{"watch-dog", "tavrin_pc32_wd"};
constexpr FrameList kInitFrames{"initialisation frame", "tavrin_pc32_amorce"};

// For the watch-dog list and the field "timeout", the stem is "tavrin_pc32_wdtimeout_", keyed by
// the frame's position.
std::string FrameAt(const FrameList& list, const Frame& f, uint32_t instance, const char* field) {
    const std::string stem = std::string(list.stemPrefix) + field + "_";
    return std::string(list.name) + " " + std::to_string(f.position) + " (" +
           Key(stem.c_str(), instance, f.position) + ")";
}

void CheckFrameText(const FrameList& list, const Frame& f, uint32_t instance,
                    CheckFindings& findings) {
    const std::string where = FrameAt(list, f, instance, "trame");
    // The literal NU gets its own warning and returns early, so the digit and length checks do not
    // also fire on it.
    if (f.text == "NU") {
        findings.Warn("frame-text", instance, where,
                      "the key is missing: the driver sends the marker text NU as the data "
                      "byte 0x8E");
        return;
    }
    // Only the first character that is not a hex digit is reported; the break keeps a long bad
    // text from filling the findings.
    for (size_t i = 0; i < f.text.size(); ++i) {
        if (IsHexDigit(f.text[i])) continue;
        findings.Warn("frame-text", instance, where,
                      "\"" + f.text + "\": character " + std::to_string(i + 1) + " '" +
                          std::string(1, f.text[i]) +
                          "' is not a hexadecimal digit: the byte sent is not what the text "
                          "seems to say");
        break;
    }
    // Checked apart from the digits, so "ABC" gets only this warning and "AXC" gets both.
    if (f.text.size() % 2 != 0) {
        findings.Warn("frame-text", instance, where,
                      "\"" + f.text + "\" has an odd length (" + std::to_string(f.text.size()) +
                          " characters): its last character is ignored");
    }
}

// watchdog decides which of the period and line-holding checks apply. Periods are judged only for
// watch-dogs, while every initialisation frame gets a holds-line warning whatever its values.
void CheckFrame(const FrameList& list, const Frame& f, bool watchdog, uint32_t instance,
                CheckFindings& findings) {
    CheckFrameText(list, f, instance, findings);
    if (f.timeout < 0) {
        findings.Warn("negative-timeout", instance, FrameAt(list, f, instance, "timeout"),
                      "time-out " + std::to_string(f.timeout) + " never expires: a silent slave " +
                          std::to_string(f.slave) + " stops the whole line for good");
    }
    if (f.slave == 0) {
        findings.Warn("slave-zero", instance, FrameAt(list, f, instance, "escl"),
                      "slave 0 is the broadcast address: no slave answers, every sending "
                      "ends in a time-out");
    }
    // Negative and zero periods are separate cases: -1 warns of the long wait, 0 of a watch-dog
    // sent again at every step.
    if (watchdog && f.periode < 0) {
        findings.Warn("negative-period", instance, FrameAt(list, f, instance, "periode"),
                      "period " + std::to_string(f.periode) +
                          " ms: due only once 2^32 ms (49.7 days) have passed");
    }
    if (watchdog && f.periode == 0) {
        findings.Warn("holds-line", instance, FrameAt(list, f, instance, "periode"),
                      "period 0: while slave " + std::to_string(f.slave) +
                          " does not answer, the watch-dog is sent again at every step after "
                          "its time-out and the line serves no read or write");
    }
    // Unconditional for initialisation frames: sending until answered is how they run, so any
    // silent slave holds the cycle.
    if (!watchdog) {
        findings.Warn("holds-line", instance, FrameAt(list, f, instance, "escl"),
                      "initialisation frames are sent until answered: while slave " +
                          std::to_string(f.slave) +
                          " does not answer, the cycle never gets past them");
    }
}

// A request with any function other than 3, 4 or 16 gets only the never-sent warning, since none
// of its other fields reaches the line.
void CheckRequest(const Request& r, uint32_t instance, CheckFindings& findings) {
    if (!r.Sent()) {
        findings.Warn("never-sent", instance, RequestAt(r, instance, "tavrin_pc32_numfonc_"),
                      "function " + std::to_string(r.function) +
                          ": only requests with function 3, 4 (reads) or 16 (write) are sent");
        return;
    }
    // Registers is -1 for a negative count; it is only shown in the too-large message, where nbvar
    // is positive.
    const int64_t registers = r.Registers();
    // A count of 0 or less is reported here instead of through TooLarge, so a negative count gives
    // one message, not two. Example: a read into words with nbvar 50 makes 50 registers, over 47,
    // and takes the else branch.
    if (r.nbvar <= 0) {
        findings.Warn("count-limit", instance, RequestAt(r, instance, "tavrin_pc32_nbvar_"),
                      "a count of " + std::to_string(r.nbvar) +
                          (r.nbvar < 0 ? ": the request is refused (never sent)"
                                       : ": the slave is asked for no register"));
    } else if (r.TooLarge()) {
        findings.Warn("count-limit", instance, RequestAt(r, instance, "tavrin_pc32_nbvar_"),
                      std::to_string(r.nbvar) + " variables make " + std::to_string(registers) +
                          " registers, more than a " + (r.Write() ? "write" : "read") +
                          " carries (" +
                          std::to_string(r.Write() ? kMaxWriteRegisters : kMaxReadRegisters) +
                          "): never sent, error code -5 instead");
    }
    if (r.timeout < 0) {
        findings.Warn("negative-timeout", instance, RequestAt(r, instance, "tavrin_pc32_timeout_"),
                      "time-out " + std::to_string(r.timeout) + " never expires: a silent slave " +
                          std::to_string(r.slave) + " stops the whole line for good");
    }
    if (r.periode < 0) {
        findings.Warn("negative-period", instance, RequestAt(r, instance, "tavrin_pc32_periode_"),
                      "period " + std::to_string(r.periode) +
                          " ms: due only once 2^32 ms (49.7 days) have passed");
    }
    if (r.slave == 0) {
        findings.Warn("slave-zero", instance, RequestAt(r, instance, "tavrin_pc32_numescl_"),
                      "slave 0 is the broadcast address: no slave answers, every request ends "
                      "in a time-out");
    }
    // Only writes get this warning; a read with period 0 is not reported.
    if (r.Write() && r.periode == 0) {
        findings.Warn("holds-line", instance, RequestAt(r, instance, "tavrin_pc32_periode_"),
                      "a write with period 0: while slave " + std::to_string(r.slave) +
                          " does not answer, it is sent again at every step after its "
                          "time-out and the reads are not served");
    }
    // Types other than 0, 1 and 4 are reported once, and the two mismatches below are tested only
    // for known types, so each request gets at most one variable-type warning.
    const bool knownType = r.typevarexe == kVariableInputs || r.typevarexe == kVariableOutputs ||
                           r.typevarexe == kVariableWords;
    if (!knownType) {
        findings.Warn("variable-type", instance, RequestAt(r, instance, "tavrin_pc32_typevarexe_"),
                      "variable type " + std::to_string(r.typevarexe) +
                          " is none of 0 (inputs), 1 (outputs), 4 (words): words are used");
    } else if (r.Read() && r.typevarexe == kVariableOutputs) {
        findings.Warn("variable-type", instance, RequestAt(r, instance, "tavrin_pc32_typevarexe_"),
                      "a read into outputs: the registers read go into words " +
                          std::to_string(r.varexe) + " onwards, not into output bits");
    } else if (r.Write() && r.typevarexe == kVariableInputs) {
        findings.Warn("variable-type", instance, RequestAt(r, instance, "tavrin_pc32_typevarexe_"),
                      "a write from inputs: the registers sent come from words " +
                          std::to_string(r.varexe) + " onwards, not from input bits");
    }
}

// The port and line settings belong to the whole instance, so their keys use row -1, and each of
// the two checks gives at most one warning.
void CheckPort(const TavrinSettings& s, uint32_t instance, CheckFindings& findings) {
    if (s.port < 1 || s.port > 9) {
        findings.Warn("port", instance, Key("tavrin_pc32_port_", instance, -1),
                      "port " + std::to_string(s.port) +
                          " is not COM1 to COM9: Start fails (-1) and every exchange times out");
    }
    // Each failing condition overwrites the text before it, so only the last one is named: speed 0
    // with 3 stop bits is reported as "3 stop bits".
    std::string problem;
    if (s.speed <= 0) problem = "speed " + std::to_string(s.speed);
    if (s.format < 5 || s.format > 8) problem = std::to_string(s.format) + " data bits";
    if (s.stop != 1 && s.stop != 2) problem = std::to_string(s.stop) + " stop bits";
    if (!problem.empty()) {
        findings.Warn("line-settings", instance, Key("tavrin_pc32_speed_", instance, -1),
                      problem + ": the port refuses these line settings and Start fails");
    }
}

// Error words that a read request also writes.
void CheckOverlap(const TavrinSettings& s, uint32_t instance, CheckFindings& findings) {
    // The error words are taken as the half-open range [first, first+2). The 64-bit sums keep the
    // pair at word 65535, and long spans, from wrapping.
    const uint64_t first = s.errorWord;
    for (const Request& r : s.requests) {
        VariableUse use;
        // Only reads that are sent and not too large, going into words, are compared; Span gives
        // their word range.
        if (!r.Read() || !r.Span(&use) || use.kind != VariableKind::Word) continue;
        // Two ranges overlap when each starts before the other ends. Example: error word 10 and a
        // read of 4 words from 8 cover words 8..11, and since 8 < 12 and 10 < 12 it warns.
        if (use.first < first + 2 && first < uint64_t{use.first} + use.count) {
            findings.Warn("overlap", instance, RequestAt(r, instance, "tavrin_pc32_varexe_"),
                          "it reads into words " + std::to_string(use.first) + ".." +
                              std::to_string(use.first + use.count - 1) +
                              ", which include the error words " + std::to_string(first) + " and " +
                              std::to_string(first + 1));
        }
    }
}

}  // namespace

// The order of the calls is the order of the warnings: port, initialisation frames, watch-dogs,
// requests, and the overlap last.
void CheckTavrinUse(const TavrinSettings& s, uint32_t instance, CheckFindings& findings) {
    CheckPort(s, instance, findings);
    for (const Frame& f : s.initFrames) CheckFrame(kInitFrames, f, false, instance, findings);
    for (const Frame& f : s.watchdogs) CheckFrame(kWatchdogs, f, true, instance, findings);
    for (const Request& r : s.requests) CheckRequest(r, instance, findings);
    CheckOverlap(s, instance, findings);
}

}  // namespace refhost::tavrin_plugin
