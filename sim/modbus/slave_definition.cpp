/*
 * Parses the command-line text of one slave, N[:behaviour][:key=value]..., into a SlaveConfig that
 * starts as a copy of the given defaults. The text is cut at each colon; the first field must be a
 * slave number from 1 to 247. Each later field is either a behaviour name or a key=value pair. On
 * any error only *error is written and *config keeps its old value.
 */
#include "slave_definition.h"

#include <cstdlib>
#include <sstream>
#include <vector>

namespace modbussim {
namespace {

// Empty pieces between two separators are kept, but a trailing separator adds no piece, and empty
// text gives no pieces, so "" fails the slave-number check.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator)) parts.push_back(part);
    return parts;
}

// Accepts only base-10 text with nothing after the digits and a value within limit. Too large a
// value comes back from strtoul as ULONG_MAX, which is above every limit used here, so it is
// rejected.
bool Number(const std::string& text, unsigned long limit, unsigned long* value) {
    if (text.empty()) return false;
    char* end = nullptr;
    *value = std::strtoul(text.c_str(), &end, 10);
    return *end == '\0' && *value <= limit;
}

}  // namespace

bool ParseSlaveDefinition(const std::string& text, const SlaveConfig& defaults, SlaveConfig* config,
                          std::string* error) {
    const std::vector<std::string> fields = Split(text, ':');
    unsigned long n = 0;
    if (fields.empty() || !Number(fields[0], 247, &n) || n == 0) {
        *error = "slave \"" + text + "\": the slave number (1 to 247) comes first";
        return false;
    }
    SlaveConfig c = defaults;
    c.slave = static_cast<uint8_t>(n);
    // Fields are applied left to right, so a later behaviour or key overrides an earlier one, e.g.
    // "2:silent:normal" ends Normal.
    for (size_t i = 1; i < fields.size(); ++i) {
        const std::string& field = fields[i];
        const size_t equals = field.find('=');
        if (equals == std::string::npos) {
            if (!ParseBehaviour(field, &c.behaviour)) {
                *error = "slave \"" + text + "\": unknown behaviour " + field;
                return false;
            }
            continue;
        }
        const std::string key = field.substr(0, equals);
        const std::string value = field.substr(equals + 1);
        bool ok = true;
        // ok carries a failed value through the chain: with "code=x" Number fails, no later branch
        // matches, the `else if (ok)` is skipped, and the check below reports a bad value rather
        // than an unknown key.
        if (key == "code" && (ok = Number(value, 255, &n))) {
            c.exceptionCode = static_cast<uint8_t>(n);
        } else if (key == "other" && (ok = Number(value, 255, &n))) {
            c.otherSlave = static_cast<uint8_t>(n);
        } else if (key == "gap" && (ok = Number(value, 60000, &n))) {
            c.partGapMs = static_cast<uint32_t>(n);
        } else if (key == "garbage" && (ok = Number(value, 255, &n))) {
            c.garbageLength = n;
        } else if (key == "delay" && (ok = Number(value, 60000, &n))) {
            c.delayMs = static_cast<uint32_t>(n);
        } else if (key == "parts") {
            c.partSizes.clear();
            for (const std::string& size : Split(value, '+')) {
                // A zero or non-numeric size stops the loop with ok false, e.g. "parts=1+0" fails.
                if (!(ok = Number(size, 255, &n) && n > 0)) break;
                c.partSizes.push_back(n);
            }
        } else if (ok) {
            *error = "slave \"" + text + "\": unknown key " + key;
            return false;
        }
        if (!ok) {
            *error = "slave \"" + text + "\": bad value of " + key;
            return false;
        }
    }
    *config = c;
    return true;
}

}  // namespace modbussim
