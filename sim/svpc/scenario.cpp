/*
 * Reads scenario text line by line into a common CardSetup and into per-base copies of it. Each
 * line is split into words after any # comment is cut off. A `card BASE` line starts a section
 * holding a copy of the common setup as it stands at that line. Every other line is applied by
 * keyword to the current target, and once a card line has been seen the common setup is never a
 * target again. Helpers report a bad line by throwing LineError, which Parse catches per line,
 * prefixes with the line number, and turns into a false return.
 */
#include "scenario.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "number_text.h"

namespace svpc {

namespace {

using Words = std::vector<std::string>;

// A line in fault: the message that names it.
struct LineError {
    // The message without its line number; Parse adds that.
    std::string text;
};

// Marked noreturn so helpers such as Behaviour and the after lambda may end in Fail without a
// return statement.
[[noreturn]] void Fail(const std::string& text) { throw LineError{text}; }

Words SplitLine(const std::string& line) {
    // With no '#', find gives npos and substr keeps the whole line. Stream extraction splits on
    // any whitespace, which includes a '\r' left by CRLF line ends.
    std::istringstream in(line.substr(0, line.find('#')));
    Words words;
    for (std::string word; in >> word;) words.push_back(word);
    return words;
}

// A number in decimal, 0x hexadecimal or $ hexadecimal, up to `limit`.
uint32_t Number(const std::string& text, uint32_t limit, const char* what) {
    uint32_t value = 0;
    if (!ParseNumber(text, limit, &value)) {
        Fail(std::string(what) + " '" + text + "' is not a number from 0 to " +
             std::to_string(limit));
    }
    return value;
}

// "A" or "A-B", inside [low, high].
void Range(const std::string& text, uint32_t low, uint32_t high, const char* what, uint32_t* first,
           uint32_t* last) {
    // The search starts at position 1, so a leading '-' is not a separator: "-5" is taken as one
    // number and fails ParseNumber. Example: "128-131" gives 128 to 131, while "5-3" fails because
    // first exceeds last. Each part is read up to $FFFF and only then checked against low and
    // high.
    const size_t dash = text.find('-', 1);
    *first = Number(text.substr(0, dash), 0xFFFF, what);
    *last = dash == std::string::npos ? *first : Number(text.substr(dash + 1), 0xFFFF, what);
    if (*first < low || *last > high || *first > *last) {
        Fail(std::string(what) + " '" + text + "' is not within " + std::to_string(low) + " to " +
             std::to_string(high));
    }
}

void Expect(const Words& words, size_t count, const char* usage) {
    if (words.size() != count) Fail(std::string("expected: ") + usage);
}

FieldInput Behaviour(const Words& words, size_t at, uint32_t limit) {
    const std::string& kind = words[at];
    // Each kind needs exactly its own argument count, so a surplus word makes every branch fail.
    const size_t arguments = words.size() - at - 1;
    // Values are limited by the caller: $FF for digital inputs, $FFFF for analog ones. Periods may
    // be any 32-bit number.
    auto value = [&](size_t k, const char* what) { return Number(words[at + 1 + k], limit, what); };
    auto period = [&](size_t k) { return Number(words[at + 1 + k], 0xFFFFFFFF, "period"); };
    if (kind == "fixed" && arguments == 1) return FieldInput::Fixed(value(0, "value"));
    if (kind == "walk" && arguments == 1) return FieldInput::Walk(period(0));
    if (kind == "count" && arguments == 1) return FieldInput::Count(period(0));
    if (kind == "ramp" && arguments == 4) {
        return FieldInput::Ramp(value(0, "from"), value(1, "to"), value(2, "step"), period(3));
    }
    if (kind == "square" && arguments == 3) {
        return FieldInput::Square(value(0, "value"), value(1, "value"), period(2));
    }
    Fail(
        "expected an input behaviour: fixed V | walk MS | count MS | ramp FROM TO STEP MS | "
        "square A B MS");
}

// module ADDR[-ADDR] in|out|inout digital|analog [BEHAVIOUR]  |  module ADDR[-ADDR] none
void ModuleLine(CardSetup& setup, const Words& words) {
    const char* usage = "module ADDR[-ADDR] in|out|inout digital|analog [BEHAVIOUR], or none";
    if (words.size() < 3) Fail(std::string("expected: ") + usage);
    uint32_t first = 0;
    uint32_t last = 0;
    // Module addresses span 0 to 255.
    Range(words[1], 0, 255, "module address", &first, &last);
    if (words[2] == "none") {
        Expect(words, 3, usage);
        // Zero clears both the input and output type of each module in the range.
        for (uint32_t m = first; m <= last; ++m) setup.installed.modules[m] = 0;
        return;
    }
    if (words.size() < 4) Fail(std::string("expected: ") + usage);
    const std::string& side = words[2];
    const bool input = side == "in" || side == "inout";
    const bool output = side == "out" || side == "inout";
    if (!input && !output) Fail("'" + side + "' is not in, out, inout or none");
    const bool analog = words[3] == "analog";
    if (!analog && words[3] != "digital") Fail("'" + words[3] + "' is not digital or analog");
    // Because Range guarantees first <= last, checking one end of the range is enough to keep it
    // on the correct side of 128.
    if (analog ? first < 128 : last > 127) {
        Fail(analog ? "analog channels are at module addresses 128 to 255"
                    : "digital modules are at module addresses 0 to 127");
    }
    // A default FieldInput is Fixed at 0, so an input side given without a behaviour resets the
    // input to 0.
    FieldInput behaviour;
    if (words.size() > 4) {
        if (!input) Fail("an input behaviour needs an input side (in or inout)");
        behaviour = Behaviour(words, 4, analog ? 0xFFFF : 0xFF);
    }
    const uint8_t type = static_cast<uint8_t>(analog ? ModuleType::Analog : ModuleType::Digital);
    for (uint32_t m = first; m <= last; ++m) {
        uint8_t& module = setup.installed.modules[m];
        // The low nibble holds the input type and the high nibble the output type. A side not
        // named keeps its nibble, so an "in" line followed by an "out" line for the same module
        // gives it both.
        if (input) module = static_cast<uint8_t>((module & 0xF0) | type);
        if (output) module = static_cast<uint8_t>((module & 0x0F) | type << 4);
        // Analog behaviours are stored from index 0, so module 128 is analogInputs[0].
        if (input) (analog ? setup.analogInputs[m - 128] : setup.digitalInputs[m]) = behaviour;
    }
}

// fault NAME [after N | CODE]
void FaultLine(CardSetup& setup, const Words& words) {
    CardFaults& faults = setup.faults;
    // A missing name becomes empty and falls through to the unknown-fault error.
    const std::string name = words.size() > 1 ? words[1] : "";
    // With only two words the count is 0, and with "after N" it is N. Any other shape fails.
    auto after = [&]() -> uint32_t {
        if (words.size() == 2) return 0;
        if (words.size() == 4 && words[2] == "after") return Number(words[3], 0xFFFFFFFF, "count");
        Fail("expected: fault " + name + " [after N]");
    };
    if (name == "none") {
        Expect(words, 2, "fault none");
        // Resets every fault field, including those set by earlier lines.
        faults = CardFaults{};
    } else if (name == "absent") {
        Expect(words, 2, "fault absent");
        faults.absent = true;
    } else if (name == "wrong-signature") {
        Expect(words, 2, "fault wrong-signature");
        faults.wrongSignature = true;
    } else if (name == "command-stuck") {
        // A bare command-stuck sets the flag, and "after N" sets only the count. never-ready, by
        // contrast, always sets its count, using 0 when bare.
        if (words.size() == 2) {
            faults.commandStuck = true;
        } else {
            faults.commandStuckAfter = after();
        }
    } else if (name == "never-ready") {
        faults.neverReadyAfter = after();
    } else if (name == "network-down") {
        Expect(words, 2, "fault network-down");
        faults.networkDown = true;
    } else if (name == "query-timeout") {
        if (words.size() > 3) Fail("expected: fault query-timeout [CODE]");
        faults.queryTimeout = true;
        faults.queryTimeoutCode = 0;
        if (words.size() == 3) {
            const uint32_t code = Number(words[2], 0xFF, "query code");
            // Only codes that pass IsQuery are accepted. The message lists them for the user.
            if (!IsQuery(static_cast<uint8_t>(code))) {
                Fail("'" + words[2] + "' is not a query (0x41 0x43 0x45 0x47 0x4D 0x4F)");
            }
            faults.queryTimeoutCode = static_cast<uint8_t>(code);
        }
    } else {
        Fail("unknown fault '" + name +
             "' (none absent wrong-signature command-stuck never-ready network-down "
             "query-timeout)");
    }
}

void MessageLine(CardSetup& setup, const Words& words) {
    Expect(words, 7, "message AT_MS STATUS P0 P1 P2 P3");
    CardMessage message;
    message.atMs = Number(words[1], 0xFFFFFFFF, "time");
    message.status = static_cast<uint8_t>(Number(words[2], 0xFF, "status"));
    // Status 0 is refused because 0 means no message.
    if (message.status == 0) Fail("a message status is never 0 (0 means no message)");
    for (size_t k = 0; k < 4; ++k) {
        message.parameters[k] = static_cast<uint8_t>(Number(words[3 + k], 0xFF, "parameter"));
    }
    auto& messages = setup.messages;
    // upper_bound inserts after every message with the same time, so the list stays sorted by atMs
    // and equal times keep their file order.
    auto later =
        std::upper_bound(messages.begin(), messages.end(), message.atMs,
                         [](uint32_t at, const CardMessage& queued) { return at < queued.atMs; });
    messages.insert(later, message);
}

void StationsLine(CardSetup& setup, const Words& words) {
    if (words.size() < 2) Fail("expected: stations POS[-POS] ...");
    for (size_t k = 1; k < words.size(); ++k) {
        uint32_t first = 0;
        uint32_t last = 0;
        // Several ranges may follow, as in "stations 1-3 7". Each named position gets
        // kPresentStation, while station-register writes a raw value instead.
        Range(words[k], 0, kStationCount - 1, "station position", &first, &last);
        for (uint32_t s = first; s <= last; ++s) setup.installed.stations[s] = kPresentStation;
    }
}

// One line applied to a setup.
void ApplyLine(CardSetup& setup, const Words& words) {
    const std::string& key = words[0];
    // Single-number keywords need exactly two words. The keyword itself names the value in error
    // messages.
    auto single = [&](uint32_t limit) {
        Expect(words, 2, (key + " N").c_str());
        return Number(words[1], limit, key.c_str());
    };
    auto byte = [&]() { return static_cast<uint8_t>(single(0xFF)); };
    InstalledConfig& installed = setup.installed;
    if (key == "stations") {
        StationsLine(setup, words);
    } else if (key == "station-register") {
        Expect(words, 3, "station-register POS VALUE");
        const uint32_t position = Number(words[1], kStationCount - 1, "station position");
        installed.stations[position] = static_cast<uint8_t>(Number(words[2], 0xFF, "value"));
    } else if (key == "station-count") {
        installed.stationCount = byte();
    } else if (key == "baud") {
        installed.baud = byte();
    } else if (key == "option") {
        installed.networkOption = byte();
    } else if (key == "setting-l") {
        installed.settingL = byte();
    } else if (key == "module") {
        ModuleLine(setup, words);
    } else if (key == "busy-ms") {
        setup.timings.busyMs = single(0xFFFFFFFF);
    } else if (key == "busy-polls") {
        setup.timings.busyPolls = single(0xFFFFFFFF);
    } else if (key == "ready-ms") {
        setup.timings.readyMs = single(0xFFFFFFFF);
    } else if (key == "ready-polls") {
        setup.timings.readyPolls = single(0xFFFFFFFF);
    } else if (key == "start-ms") {
        setup.startMs = single(0xFFFFFFFF);
    } else if (key == "message") {
        MessageLine(setup, words);
    } else if (key == "fault") {
        FaultLine(setup, words);
    } else {
        Fail("unknown keyword '" + key + "'");
    }
}

}  // namespace

bool Scenario::Parse(const std::string& text, std::string* error) {
    // Resetting both fields makes each Parse start afresh. A failed parse keeps whatever the lines
    // before the bad one applied.
    common_ = CardSetup{};
    sections_.clear();
    CardSetup* target = &common_;
    std::istringstream lines(text);
    std::string line;
    // Blank and comment lines are counted too, so error line numbers match the file.
    for (uint32_t number = 1; std::getline(lines, line); ++number) {
        const Words words = SplitLine(line);
        if (words.empty()) continue;
        try {
            if (words[0] == "card") {
                Expect(words, 2, "card BASE");
                // Any base up to $FFFF is accepted here. The rules on bases apply when the card is
                // added to the bus.
                const uint32_t base = Number(words[1], 0xFFFF, "card base");
                if (sections_.count(base) != 0) Fail("a second section for this card");
                // The section copies common_ as it is at this line. The target pointer stays valid
                // because std::map never moves nodes when later sections are inserted.
                target = &sections_.emplace(base, common_).first->second;
            } else {
                ApplyLine(*target, words);
            }
        } catch (const LineError& fault) {
            if (error != nullptr) *error = "line " + std::to_string(number) + ": " + fault.text;
            return false;
        }
    }
    return true;
}

bool Scenario::Load(const std::string& path, std::string* error) {
    // Binary mode passes the bytes unchanged; CRLF line ends are handled by the word split.
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        if (error != nullptr) *error = "cannot read " + path;
        return false;
    }
    std::ostringstream text;
    text << file.rdbuf();
    if (!Parse(text.str(), error)) {
        // The result reads "path, line N: message".
        if (error != nullptr) *error = path + ", " + *error;
        return false;
    }
    return true;
}

CardSetup Scenario::SetupFor(uint32_t base) const {
    auto it = sections_.find(base);
    // A base without its own section gets a copy of the common setup.
    return it == sections_.end() ? common_ : it->second;
}

std::vector<uint32_t> Scenario::SectionBases() const {
    std::vector<uint32_t> bases;
    // std::map iterates keys in ascending order, so the bases come out sorted.
    for (const auto& entry : sections_) bases.push_back(entry.first);
    return bases;
}

}  // namespace svpc
