/*
 * Reads a sorvik instance record as the host sees it: which module addresses hold digital or
 * analog modules, and which host variables and summary text follow from them. The digital scans
 * walk addresses 0..127. The analog scans read only the first address of each group of four from
 * 128. Variables and Summary build on those scans. DefaultUse fills a record from the sorvik
 * defaults, and UseOfRecord copies a loaded record byte for byte.
 */
#include "sorvik_use.h"

#include <cstdio>
#include <cstring>

#include "sorvik_settings.h"

namespace refhost::sorvik_plugin {
namespace {

constexpr uint32_t kDigitalAddresses = 128;
constexpr uint32_t kGroups = 32;

std::string Hex2(uint32_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "%.2X", value & 0xFFu);
    return text;
}

// "00, 03, 0A" (at most eight, then "...").
std::string AddressList(const std::vector<uint32_t>& addresses) {
    std::string text;
    for (size_t i = 0; i < addresses.size(); ++i) {
        // Stops after eight entries, so nine addresses show the first eight and then ", ...".
        if (i == 8) return text + ", ...";
        text += (i == 0 ? "" : ", ") + Hex2(addresses[i]);
    }
    return text;
}

// count must be at least 1, so that first + count - 1 does not fall below first. For example,
// first 100 with count 6 gives "100..105".
std::string Range(uint32_t first, uint64_t count) {
    return std::to_string(first) + ".." + std::to_string(first + count - 1);
}

}  // namespace

std::vector<uint32_t> SorvikUse::DigitalInputs() const {
    std::vector<uint32_t> found;
    for (uint32_t m = 0; m < kDigitalAddresses; ++m) {
        if (sorvik::InputType(record.confmodule[m]) == sorvik::kDigitalModule) found.push_back(m);
    }
    return found;
}

std::vector<uint32_t> SorvikUse::DigitalOutputs() const {
    std::vector<uint32_t> found;
    for (uint32_t m = 0; m < kDigitalAddresses; ++m) {
        if (sorvik::OutputType(record.confmodule[m]) == sorvik::kDigitalModule) found.push_back(m);
    }
    return found;
}

// Only each group's first address decides. The other three addresses of a group are not read here.
std::vector<uint32_t> SorvikUse::AnalogInputGroups() const {
    std::vector<uint32_t> found;
    for (uint32_t g = 0; g < kGroups; ++g) {
        const uint32_t m = kDigitalAddresses + 4 * g;
        if (sorvik::InputType(record.confmodule[m]) == sorvik::kAnalogModule) found.push_back(m);
    }
    return found;
}

std::vector<uint32_t> SorvikUse::AnalogOutputGroups() const {
    std::vector<uint32_t> found;
    for (uint32_t g = 0; g < kGroups; ++g) {
        const uint32_t m = kDigitalAddresses + 4 * g;
        if (sorvik::OutputType(record.confmodule[m]) == sorvik::kAnalogModule) found.push_back(m);
    }
    return found;
}

// The six status words are always listed. Each digital module takes 8 bits from boolinp or
// boolout, and each analog group takes 4 words from wordinp or wordout, packed in address order.
std::vector<VariableUse> SorvikUse::Variables() const {
    std::vector<VariableUse> uses;
    uses.push_back({VariableKind::Word, record.worderr, 6,
                    "status words " + Range(record.worderr, 6) +
                        " (state, message status, parameters 0 to 3)"});
    const auto add = [&uses](VariableKind kind, uint32_t first, const std::vector<uint32_t>& at,
                             uint32_t per, const char* what) {
        // Kinds with no modules are left out, which also keeps Range from a zero count.
        if (at.empty()) return;
        // For example, digital input modules at 00 and 03 with boolinp 16 take 16 inputs, 16..31.
        const uint64_t count = uint64_t{per} * at.size();
        uses.push_back({kind, first, count,
                        std::string(what) + " " + AddressList(at) + " -> " +
                            VariableKindName(kind) + "s " + Range(first, count)});
    };
    add(VariableKind::Input, record.boolinp, DigitalInputs(), 8, "digital input modules");
    add(VariableKind::Output, record.boolout, DigitalOutputs(), 8, "digital output modules");
    add(VariableKind::Word, record.wordinp, AnalogInputGroups(), 4, "analog input groups");
    add(VariableKind::Word, record.wordout, AnalogOutputGroups(), 4, "analog output groups");
    return uses;
}

std::string SorvikUse::CardName() const {
    char text[16];
    // Prints at least three uppercase hex digits, so 0x300 reads "$300".
    std::snprintf(text, sizeof text, "$%.3X", static_cast<unsigned>(record.adr));
    return text;
}

std::string SorvikUse::Summary() const {
    // A speed code with no label is shown as its number.
    const char* speed = sorvik::SpeedLabel(record.baud);
    std::string text =
        "card " + CardName() + ", " +
        (speed != nullptr ? std::string(speed) : "speed code " + std::to_string(record.baud)) +
        ", " + std::to_string(record.nbstation) + " stations, watchdog " +
        (record.usewd != 0 ? std::to_string(record.wd) + " ms" : "off");
    text += ", " + std::to_string(DigitalInputs().size()) + " digital in, " +
            std::to_string(DigitalOutputs().size()) + " digital out, " +
            std::to_string(AnalogInputGroups().size()) + " analog in, " +
            std::to_string(AnalogOutputGroups().size()) + " analog out groups, status words " +
            Range(record.worderr, 6);
    return text;
}

// Both analog tables start at the same default word.
SorvikUse DefaultUse() {
    SorvikUse use;
    use.record.wd = sorvik::kDefaultWatchdogMs;
    use.record.baud = sorvik::kDefaultBaud;
    use.record.adr = sorvik::kDefaultAddress;
    use.record.nbstation = sorvik::kDefaultStations;
    use.record.wordinp = sorvik::kDefaultFirstAnalogWord;
    use.record.wordout = sorvik::kDefaultFirstAnalogWord;
    use.record.worderr = sorvik::kDefaultStatusWord;
    return use;
}

SorvikUse UseOfRecord(const void* record) {
    SorvikUse use;
    use.fromFile = true;
    // record must hold a whole sorvik::SorvikInstance, because sizeof use.record bytes are copied
    // from it.
    std::memcpy(&use.record, record, sizeof use.record);
    return use;
}

}  // namespace refhost::sorvik_plugin
