#include "refhost/number_ranges.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>

namespace refhost {
namespace {

// Strips leading and trailing isspace characters. An all-blank text ends with begin equal to end
// and yields an empty string.
std::string Trimmed(const std::string& text) {
    size_t begin = 0;
    size_t end = text.size();
    while (begin < end && std::isspace(static_cast<unsigned char>(text[begin])) != 0) ++begin;
    while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1])) != 0) --end;
    return text.substr(begin, end - begin);
}

std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// Accepts only 1 to 10 ASCII digits, so signs, blanks and hex never reach strtoull. Ten digits can
// still exceed 32 bits, as "4294967296" does, and the UINT32_MAX check rejects that. On failure
// *value is left untouched.
bool ParseNumber(const std::string& text, uint32_t* value) {
    if (text.empty() || text.size() > 10) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    const unsigned long long number = std::strtoull(text.c_str(), nullptr, 10);
    if (number > UINT32_MAX) return false;
    *value = static_cast<uint32_t>(number);
    return true;
}

// One item "a" or "a-b".
bool ParseItem(const std::string& item, NumberRanges* out) {
    // Only the first dash splits the item. "1-2-3" leaves "2-3" on the right, which fails
    // ParseNumber, and "-5" leaves an empty left side, which also fails.
    const size_t dash = item.find('-');
    uint32_t first = 0;
    uint32_t last = 0;
    if (dash == std::string::npos) {
        if (!ParseNumber(Trimmed(item), &first)) return false;
        last = first;
    } else if (!ParseNumber(Trimmed(item.substr(0, dash)), &first) ||
               !ParseNumber(Trimmed(item.substr(dash + 1)), &last) || last < first) {
        return false;
    }
    // The count is formed in 64 bits, so "0-4294967295" gives 4294967296 without wrapping to zero.
    out->Add(first, uint64_t{last} - first + 1);
    return true;
}

// Splits at every comma and keeps empty items. "1,,2" gives "1", "" and "2", and the empty one
// later fails ParseItem. Empty text gives one empty item. When no comma is left, comma - start
// wraps to a huge length, which substr clamps to the rest of the text.
std::vector<std::string> Items(const std::string& text) {
    std::vector<std::string> items;
    size_t start = 0;
    for (;;) {
        const size_t comma = text.find(',', start);
        items.push_back(Trimmed(text.substr(start, comma - start)));
        if (comma == std::string::npos) return items;
        start = comma + 1;
    }
}

}  // namespace

// A count of zero adds nothing. The end is clamped to UINT32_MAX, so Add(4294967290, 100) stores
// 4294967290-4294967295.
void NumberRanges::Add(uint32_t first, uint64_t count) {
    if (count == 0) return;
    const uint64_t last = std::min<uint64_t>(uint64_t{first} + count - 1, UINT32_MAX);
    ranges_.push_back({first, static_cast<uint32_t>(last)});
    Join();
}

void NumberRanges::Add(const NumberRanges& other) {
    ranges_.insert(ranges_.end(), other.ranges_.begin(), other.ranges_.end());
    Join();
}

// Sorting first lets one pass merge each range into the last one kept.
void NumberRanges::Join() {
    std::sort(ranges_.begin(), ranges_.end(),
              [](const NumberRange& a, const NumberRange& b) { return a.first < b.first; });
    std::vector<NumberRange> joined;
    for (const NumberRange& range : ranges_) {
        // Adjacent ranges merge as well as overlapping ones: 1-3 followed by 4-6 becomes 1-6,
        // because 4 <= 3 + 1. The 64-bit sum keeps a last of UINT32_MAX from wrapping to 0.
        if (!joined.empty() && uint64_t{range.first} <= uint64_t{joined.back().last} + 1) {
            joined.back().last = std::max(joined.back().last, range.last);
        } else {
            joined.push_back(range);
        }
    }
    ranges_ = std::move(joined);
}

// The total is 64-bit because the "all" set holds 2^32 numbers.
uint64_t NumberRanges::Count() const {
    uint64_t count = 0;
    for (const NumberRange& range : ranges_) count += uint64_t{range.last} - range.first + 1;
    return count;
}

bool NumberRanges::Contains(uint32_t number) const {
    return std::any_of(ranges_.begin(), ranges_.end(), [number](const NumberRange& range) {
        return number >= range.first && number <= range.last;
    });
}

// Relies on the sorted order. It stops at the first range starting at or past limit and clips the
// range before it. For 0-9,20-29, Below(25) gives 0-9,20-24. With limit 0 the loop breaks at once,
// so limit - 1 is never evaluated there.
NumberRanges NumberRanges::Below(uint32_t limit) const {
    NumberRanges below;
    for (const NumberRange& range : ranges_) {
        if (range.first >= limit) break;
        below.ranges_.push_back({range.first, std::min(range.last, limit - 1)});
    }
    return below;
}

std::vector<uint32_t> NumberRanges::Numbers() const {
    std::vector<uint32_t> numbers;
    for (const NumberRange& range : ranges_) {
        // The counter is 64-bit so that a range ending at UINT32_MAX terminates; a 32-bit counter
        // would wrap to 0 and loop again.
        for (uint64_t n = range.first; n <= range.last; ++n) {
            numbers.push_back(static_cast<uint32_t>(n));
        }
    }
    return numbers;
}

// Writes a form that Parse reads back. For example 18-19 plus 100 gives "18-19,100", and an empty
// set gives "none".
std::string NumberRanges::Text() const {
    if (ranges_.empty()) return "none";
    std::string text;
    for (const NumberRange& range : ranges_) {
        if (!text.empty()) text += ',';
        text += std::to_string(range.first);
        if (range.last != range.first) {
            // Appended apart: GCC 12 at -O3 reports a false overlap (-Wrestrict)
            // for "-" + std::to_string(...).
            text += '-';
            text += std::to_string(range.last);
        }
    }
    return text;
}

// "all" and "none" are matched after trimming and lowercasing. Any other text goes item by item,
// and the first bad item stops the parse with *out unchanged. error may be null.
bool NumberRanges::Parse(const std::string& text, NumberRanges* out, std::string* error) {
    NumberRanges parsed;
    const std::string word = Lower(Trimmed(text));
    if (word == "all") {
        parsed.Add(0, uint64_t{UINT32_MAX} + 1);
    } else if (word != "none") {
        for (const std::string& item : Items(text)) {
            if (!ParseItem(item, &parsed)) {
                if (error != nullptr) {
                    *error = "'" + item + "' is not a number or a range N-M (e.g. 18-19,100-109)";
                }
                return false;
            }
        }
    }
    *out = std::move(parsed);
    return true;
}

// A prefix stays in force for the items after it: "I0-3,5,O1" puts 0-3 and 5 in inputs and 1 in
// outputs. A first item without a prefix fails because current is still null. "none" leaves both
// sets empty.
bool BitSelection::Parse(const std::string& text, BitSelection* out, std::string* error) {
    BitSelection parsed;
    if (Lower(Trimmed(text)) != "none") {
        NumberRanges* current = nullptr;
        for (std::string item : Items(text)) {
            if (!item.empty() && (item[0] == 'I' || item[0] == 'i')) {
                current = &parsed.inputs;
                item = Trimmed(item.substr(1));
            } else if (!item.empty() && (item[0] == 'O' || item[0] == 'o')) {
                current = &parsed.outputs;
                item = Trimmed(item.substr(1));
            }
            if (current == nullptr || !ParseItem(item, current)) {
                if (error != nullptr) {
                    *error =
                        "'" + item + "': give inputs with I and outputs with O, e.g. I0-31,O0-15";
                }
                return false;
            }
        }
    }
    *out = std::move(parsed);
    return true;
}

}  // namespace refhost
