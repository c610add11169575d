/*
 * Parses scenario text line by line into a Scenario and a list of MemoryFill entries. SplitLine
 * splits each line into words, and a Statement wraps them to read ranged numbers and to report
 * errors through a message string shared with the caller. ParseStatement then dispatches on the
 * first word to one parser per verb. Each verb parser checks the word count first, then every
 * argument against its range, and writes to the scenario or the fills only once all checks pass,
 * so a failing line changes nothing itself. The first failing line stops parsing and gives its
 * number and message.
 */
#include "scenario_parser.h"

#include <charconv>
#include <cstdlib>
#include <cstring>

#include "equipment_memory.h"

namespace applicomsim {

namespace {

// The words of one line; a word in double quotes may hold blanks.
bool SplitLine(std::string_view line, std::vector<std::string>& words, std::string& message) {
    // Words from the previous line are dropped because the same vector is reused for every line.
    words.clear();
    size_t i = 0;
    while (i < line.size()) {
        const char c = line[i];
        if (c == ' ' || c == '\t' || c == '\r') {
            ++i;
        } else if (c == '#') {
            break;
        } else if (c == '"') {
            const size_t end = line.find('"', i + 1);
            if (end == std::string_view::npos) {
                message = "unterminated quoted text";
                return false;
            }
            // The text between the quotes is taken as it is and may be empty. For example, ident 0
            // 1 "A B" # x gives the four words ident, 0, 1 and A B.
            words.emplace_back(line.substr(i + 1, end - i - 1));
            i = end + 1;
        } else {
            size_t end = i;
            // An unquoted word runs to a blank or '#'; a double quote inside it stays part of the
            // word.
            while (end < line.size() && line[end] != ' ' && line[end] != '\t' &&
                   line[end] != '\r' && line[end] != '#') {
                ++end;
            }
            words.emplace_back(line.substr(i, end - i));
            i = end;
        }
    }
    return true;
}

// Holds references to the current line's words and to the caller's message, so it must not outlive
// them, and Fail is the only way an error text is set.
class Statement {
public:
    Statement(const std::vector<std::string>& words, std::string& message)
        : words_(words), message_(message) {}

    size_t size() const { return words_.size(); }
    const std::string& operator[](size_t i) const { return words_[i]; }

    // An unsigned number, decimal or 0x-hexadecimal, at most max.
    bool Number(size_t i, uint64_t max, const char* what, uint64_t* value) const {
        std::string_view text = words_[i];
        int base = 10;
        // The prefix counts only when digits follow it, so "0x" alone is read as decimal and
        // fails. For example, "0x1F" gives 31.
        if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
            text.remove_prefix(2);
            base = 16;
        }
        const auto [end, error] =
            std::from_chars(text.data(), text.data() + text.size(), *value, base);
        // Empty text, a sign or other stray characters, overflow and values above max all give the
        // same range message.
        if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
            *value > max) {
            return Fail(std::string(what) + " must be a number from 0 to " + std::to_string(max) +
                        ", not \"" + words_[i] + "\"");
        }
        return true;
    }

    template <typename T>
    bool Number(size_t i, uint64_t max, const char* what, T* value) const {
        // The range check runs on 64 bits before narrowing, so each caller picks a max that fits
        // its T.
        uint64_t wide = 0;
        if (!Number(i, max, what, &wide)) return false;
        *value = static_cast<T>(wide);
        return true;
    }

    // A number or "*" (kAny).
    bool NumberOrAny(size_t i, uint64_t max, const char* what, int* value) const {
        // "*" gives kAny (-1), which Rule::Matches treats as matching every value.
        if (words_[i] == "*") {
            *value = kAny;
            return true;
        }
        return Number(i, max, what, value);
    }

    bool Channel(size_t i, int* channel) const {
        return Number(i, APPLICOM_CHANNELS - 1, "a channel", channel);
    }
    bool Equipment(size_t i, int* equipment) const {
        return Number(i, APPLICOM_EQUIPMENTS - 1, "an equipment", equipment);
    }

    bool Fail(std::string message) const {
        message_ = std::move(message);
        return false;
    }

private:
    const std::vector<std::string>& words_;
    std::string& message_;
};

bool ParseSequence(const Statement& s, StatusSequence& sequence) {
    // Parsing into a fresh sequence leaves the current one untouched if any status is bad. The
    // default single 0 is cleared first, and next starts at 0. For example, initbus 5 0 answers 5
    // once and then 0 for ever.
    if (s.size() < 2) return s.Fail("usage: " + s[0] + " STATUS [STATUS...]");
    StatusSequence parsed;
    parsed.statuses.clear();
    for (size_t i = 1; i < s.size(); ++i) {
        uint16_t status = 0;
        if (!s.Number(i, 0xFFFF, "a status", &status)) return false;
        parsed.statuses.push_back(status);
    }
    sequence = std::move(parsed);
    return true;
}

bool ParseChannel(const Statement& s, Scenario& scenario) {
    int channel = 0;
    if (s.size() < 3 || !s.Channel(1, &channel)) {
        // With enough words the failure came from Channel, which has already set the message.
        return s.size() < 3
                   ? s.Fail("usage: channel CH memory|absent|modbus HOST PORT [timeout MS]")
                   : false;
    }
    ChannelSetting setting;
    if (s[2] == "memory" && s.size() == 3) {
        setting.kind = ChannelKind::Memory;
    } else if (s[2] == "absent" && s.size() == 3) {
        setting.kind = ChannelKind::Absent;
    } else if (s[2] == "modbus" && (s.size() == 5 || (s.size() == 7 && s[5] == "timeout"))) {
#if !TERVOLAN_APPLICOM_MODBUS
        // Builds without Modbus support refuse such a channel here, so a scenario that needs one
        // fails at parse time.
        return s.Fail("modbus channels exist only in the native build");
#endif
        setting.kind = ChannelKind::Modbus;
        setting.host = s[3];
        uint16_t port = 0;
        if (!s.Number(4, 65535, "a TCP port", &port)) return false;
        // The port is stored as decimal text, so 0x1F6 becomes "502".
        setting.port = std::to_string(port);
        // An optional time-out from 0 to 60000 ms replaces the default of 500.
        if (s.size() == 7 && !s.Number(6, 60000, "a time-out in ms", &setting.timeoutMs)) {
            return false;
        }
    } else {
        return s.Fail("usage: channel CH memory|absent|modbus HOST PORT [timeout MS]");
    }
    scenario.channels[channel] = setting;
    return true;
}

bool ParsePresence(const Statement& s, Scenario& scenario, bool absent) {
    int channel = 0;
    int equipment = 0;
    if (s.size() != 3) return s.Fail("usage: " + s[0] + " CH EQ|*");
    if (!s.Channel(1, &channel) ||
        !s.NumberOrAny(2, APPLICOM_EQUIPMENTS - 1, "an equipment", &equipment)) {
        return false;
    }
    // "*" marks every equipment of the channel. Later lines override earlier ones, so absent 0 *
    // followed by present 0 3 leaves only equipment 3 of channel 0 present.
    for (int e = 0; e < APPLICOM_EQUIPMENTS; ++e) {
        if (equipment == kAny || equipment == e) {
            scenario.absent[channel * APPLICOM_EQUIPMENTS + e] = absent;
        }
    }
    return true;
}

bool ParseRule(const Statement& s, Scenario& scenario, Rule::Type type) {
    const std::string usage = "usage: " + s[0] + " FUNCTION|* CH|* EQ|* " +
                              (type == Rule::Type::Fail ? "STATUS" : "COUNT") + " [every N]";
    if (s.size() != 5 && !(s.size() == 7 && s[5] == "every")) return s.Fail(usage);
    Rule rule;
    rule.type = type;
    if (s[1] != "*") {
        const FunctionInfo* info = FindFunction(s[1]);
        if (info == nullptr) return s.Fail("no function is named \"" + s[1] + "\"");
        // Fail rules may target any non-bus function, because initbus and exitbus use their own
        // sequences. Count rules may target only reads and writes, the calls that have a count
        // argument.
        const bool allowed = type == Rule::Type::Fail
                                 ? info->kind != Kind::Bus
                                 : info->kind == Kind::Read || info->kind == Kind::Write;
        if (!allowed) {
            return s.Fail(type == Rule::Type::Fail
                              ? "initbus and exitbus take their statuses from their own statements"
                              : s[1] + " has no count");
        }
        rule.function = static_cast<int>(info->id);
    }
    if (!s.NumberOrAny(2, APPLICOM_CHANNELS - 1, "a channel", &rule.channel) ||
        !s.NumberOrAny(3, APPLICOM_EQUIPMENTS - 1, "an equipment", &rule.equipment) ||
        !s.Number(4, 0xFFFF, type == Rule::Type::Fail ? "a status" : "a count", &rule.value)) {
        return false;
    }
    if (s.size() == 7 && !s.Number(6, 0xFFFFFFFF, "every", &rule.every)) return false;
    // Rule::Fires takes the matched count modulo every, so 0 would divide by zero.
    if (rule.every == 0) return s.Fail("every must be at least 1");
    // The limit is checked after every other check, so a faulty rule always reports its own fault
    // first.
    if (scenario.rules.size() >= kMaxRules) {
        return s.Fail("at most " + std::to_string(kMaxRules) + " fail and count rules");
    }
    scenario.rules.push_back(rule);
    return true;
}

bool ParseIdent(const Statement& s, Scenario& scenario) {
    int channel = 0;
    int equipment = 0;
    if (s.size() != 4) return s.Fail("usage: ident CH EQ \"TEXT\"");
    if (!s.Channel(1, &channel) || !s.Equipment(2, &equipment)) return false;
    // Only printable ASCII from 0x20 to 0x7E is accepted. A longer text is refused here, although
    // Readident could pad or cut it.
    if (s[3].size() > 24) return s.Fail("an identification text has at most 24 characters");
    for (char c : s[3]) {
        if (c < 0x20 || c > 0x7E) return s.Fail("an identification text is printable ASCII");
    }
    // One entry per channel and equipment; a later ident line replaces the text.
    scenario.identTexts[channel * APPLICOM_EQUIPMENTS + equipment] = s[3];
    return true;
}

bool ParseFill(const Statement& s, std::vector<MemoryFill>& fills) {
    // A fill needs at least one value after the address.
    if (s.size() < 6) return s.Fail("usage: set CH EQ AREA ADDRESS VALUE [VALUE...]");
    MemoryFill fill;
    int channel = 0;
    int equipment = 0;
    if (!s.Channel(1, &channel) || !s.Equipment(2, &equipment)) return false;
    fill.channel = static_cast<uint16_t>(channel);
    fill.equipment = static_cast<uint16_t>(equipment);
    if (!FindArea(s[3], &fill.area)) return s.Fail("no area is named \"" + s[3] + "\"");
    if (!s.Number(4, 0xFFFFFFFF, "an address", &fill.address)) return false;
    for (size_t i = 5; i < s.size(); ++i) {
        // Each value becomes one item: one byte for bit and byte areas, 2 bytes for words and 4
        // bytes for double and float words, copied in host byte order as Poke expects.
        switch (fill.area) {
            case Area::Bit:
            case Area::IBit:
            case Area::QBit:
            case Area::Byte:
            case Area::IByte:
            case Area::QByte: {
                // Bit areas take only 0 or 1; byte areas take 0 to 255.
                const bool bit =
                    fill.area == Area::Bit || fill.area == Area::IBit || fill.area == Area::QBit;
                uint8_t value = 0;
                if (!s.Number(i, bit ? 1 : 0xFF, bit ? "a bit" : "a byte", &value)) return false;
                fill.items.push_back(value);
                break;
            }
            case Area::Word:
            case Area::IWord:
            case Area::QWord: {
                uint16_t value = 0;
                if (!s.Number(i, 0xFFFF, "a word", &value)) return false;
                fill.items.resize(fill.items.size() + 2);
                std::memcpy(fill.items.data() + fill.items.size() - 2, &value, 2);
                break;
            }
            case Area::DWord: {
                uint32_t value = 0;
                if (!s.Number(i, 0xFFFFFFFF, "a double word", &value)) return false;
                fill.items.resize(fill.items.size() + 4);
                std::memcpy(fill.items.data() + fill.items.size() - 4, &value, 4);
                break;
            }
            case Area::FWord: {
                char* end = nullptr;
                // strtof accepts any float syntax, such as 1.5 or 2e3. The whole word must be
                // consumed for the value to count.
                const float value = std::strtof(s[i].c_str(), &end);
                if (s[i].empty() || *end != '\0') return s.Fail("\"" + s[i] + "\" is not a number");
                fill.items.resize(fill.items.size() + 4);
                std::memcpy(fill.items.data() + fill.items.size() - 4, &value, 4);
                break;
            }
        }
        ++fill.count;
    }
    const uint32_t items = EquipmentMemory::AreaItems(fill.area);
    // Written as count > items - address so that address + count cannot overflow. For example,
    // with 100 items, address 98 and 3 values, 3 > 2 fails.
    if (fill.address >= items || fill.count > items - fill.address) {
        return s.Fail(std::string("the ") + AreaName(fill.area) + " area holds items 0 to " +
                      std::to_string(items - 1));
    }
    fills.push_back(std::move(fill));
    return true;
}

bool ParseStatement(const Statement& s, Scenario& scenario, std::vector<MemoryFill>& fills) {
    const std::string& verb = s[0];
    // Verbs are matched exactly and are case-sensitive.
    if (verb == "log") {
        if (s.size() != 2 || (s[1] != "on" && s[1] != "off")) return s.Fail("usage: log on|off");
        scenario.logging = s[1] == "on";
        return true;
    }
    if (verb == "initbus") return ParseSequence(s, scenario.initbus);
    if (verb == "exitbus") return ParseSequence(s, scenario.exitbus);
    if (verb == "channel") return ParseChannel(s, scenario);
    if (verb == "absent") return ParsePresence(s, scenario, true);
    if (verb == "present") return ParsePresence(s, scenario, false);
    if (verb == "fail") return ParseRule(s, scenario, Rule::Type::Fail);
    if (verb == "count") return ParseRule(s, scenario, Rule::Type::Count);
    if (verb == "ident") return ParseIdent(s, scenario);
    if (verb == "set") return ParseFill(s, fills);
    return s.Fail("unknown statement \"" + verb + "\"");
}

}  // namespace

bool ParseScenario(std::string_view text, Scenario& scenario, std::vector<MemoryFill>& fills,
                   ParseError* error) {
    std::vector<std::string> words;
    int lineNumber = 0;
    // A last line without '\n' is still parsed, and a trailing '\n' does not create an extra empty
    // line.
    while (!text.empty()) {
        const size_t end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        ++lineNumber;
        std::string message;
        // Built before SplitLine, but it sees the split words because it holds a reference to
        // words.
        const Statement statement(words, message);
        // Blank and comment-only lines give no words and are skipped. error must not be null
        // because it is written on failure.
        if (!SplitLine(line, words, message) ||
            (!words.empty() && !ParseStatement(statement, scenario, fills))) {
            error->line = lineNumber;
            error->message = message;
            return false;
        }
    }
    return true;
}

}  // namespace applicomsim
