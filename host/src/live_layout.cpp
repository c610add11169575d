/*
 * Formats the bit tables, word table and decoded variables as text lines for a terminal view,
 * where a width of 0 means no limit. FitWidth cuts a line to width and marks the cut with '>', and
 * WrapWidth breaks lines at spaces with an indent on continuation lines. BitLines writes pairs of
 * lines, a ruler with the starting number of each group of 8 bits above the bit digits, and
 * WordLines packs cells showing each word in decimal and hex.
 */
#include "refhost/live_layout.h"

#include <algorithm>
#include <cstdio>

namespace refhost {
namespace {

constexpr size_t kLabelWidth = 9;  // "outputs  "
constexpr size_t kGroup = 8;
constexpr size_t kWordCell = 20;  // "     0:  8192 2000" and blanks

std::string Padded(std::string text, size_t width) {
    if (text.size() < width) text.append(width - text.size(), ' ');
    return text;
}

}  // namespace

// For example, "abcdef" at width 4 becomes "abc>".
std::string FitWidth(std::string line, uint32_t width) {
    if (width != 0 && line.size() > width) {
        line.resize(width);
        line.back() = '>';
    }
    return line;
}

// The indent is dropped if it would leave fewer than 8 columns. Each piece is cut at the last
// space within reach, or cut hard if there is none. For example, "aaa bbb ccc" at width 7 with
// indent 2 gives "aaa bbb" and "  ccc".
std::vector<std::string> WrapWidth(const std::string& line, uint32_t width, uint32_t indent) {
    if (width == 0 || line.size() <= width) return {line};
    if (indent + 8 > width) indent = 0;
    std::vector<std::string> lines;
    std::string rest = line;
    std::string prefix;
    while (prefix.size() + rest.size() > width) {
        const size_t room = width - prefix.size();
        size_t cut = rest.rfind(' ', room);
        if (cut == std::string::npos || cut == 0) cut = room;
        lines.push_back(prefix + rest.substr(0, cut));
        rest.erase(0, cut);
        while (!rest.empty() && rest.front() == ' ') rest.erase(0, 1);
        prefix.assign(indent, ' ');
    }
    if (!rest.empty()) lines.push_back(prefix + rest);
    return lines;
}

std::vector<std::string> BitLines(const std::string& label, const std::vector<uint8_t>& bits,
                                  const NumberRanges& chosen, uint32_t width) {
    std::vector<std::string> lines;
    const NumberRanges shown = chosen.Below(static_cast<uint32_t>(bits.size()));
    const size_t available = width > kLabelWidth ? width - kLabelWidth : 0;
    // n groups need 9n - 1 columns (8 digits each, one space between groups). For example, width
    // 80 leaves 71 columns, so (71+1)/9 = 8 groups; at least one group is always placed.
    const size_t groupsPerLine =
        width == 0 ? SIZE_MAX : std::max<size_t>(1, (available + 1) / (kGroup + 1));
    bool first = true;
    for (const NumberRange& range : shown.Ranges()) {
        // A 64-bit counter keeps the loop from running forever when range.last is UINT32_MAX.
        uint64_t n = range.first;
        while (n <= range.last) {
            // Each range starts a new pair of lines, and only the first pair carries the label.
            std::string ruler = Padded(first ? label : std::string(), kLabelWidth);
            std::string values(kLabelWidth, ' ');
            first = false;
            for (size_t group = 0; group < groupsPerLine && n <= range.last; ++group) {
                if (group != 0) {
                    ruler += ' ';
                    values += ' ';
                }
                // The last group of a range may be shorter than 8 bits.
                const uint64_t end = std::min<uint64_t>(n + kGroup, uint64_t{range.last} + 1);
                ruler += Padded(std::to_string(n), kGroup);
                for (; n < end; ++n) values += bits[static_cast<size_t>(n)] != 0 ? '1' : '0';
            }
            while (!ruler.empty() && ruler.back() == ' ') ruler.pop_back();
            lines.push_back(FitWidth(ruler, width));
            lines.push_back(FitWidth(values, width));
        }
    }
    return lines;
}

std::vector<std::string> WordLines(const uint16_t* words, uint32_t wordCount,
                                   const NumberRanges& chosen, uint32_t width) {
    std::vector<std::string> lines;
    // Each cell is 18 characters plus a 2-space separator, so n cells need 20n - 2 columns. Width
    // 80 gives 4 cells per line, and width 0 gives 8.
    const size_t perLine = width == 0 ? 8 : std::max<size_t>(1, (width + 2) / kWordCell);
    std::string line;
    size_t inLine = 0;
    for (uint32_t n : chosen.Below(wordCount).Numbers()) {
        char cell[40];
        std::snprintf(cell, sizeof cell, "%6u: %5u %04X", n, static_cast<unsigned>(words[n]),
                      static_cast<unsigned>(words[n]));
        if (inLine != 0) line += "  ";
        line += cell;
        if (++inLine == perLine) {
            lines.push_back(FitWidth(line, width));
            line.clear();
            inLine = 0;
        }
    }
    if (inLine != 0) lines.push_back(FitWidth(line, width));
    return lines;
}

std::string DecodedLine(const DecodedVariable& decoded) {
    char number[64];
    if (decoded.kind == VariableKind::Word) {
        // Words show decimal and hex, so 8192 appears as " 8192 2000"; bits show only the value.
        std::snprintf(number, sizeof number, "%5u %04X", decoded.value, decoded.value);
    } else {
        std::snprintf(number, sizeof number, "%u", decoded.value);
    }
    // Appended piece by piece: GCC 12 at -O3 reports a false overlap
    // (-Wrestrict) for the chain of operator+ that begins with "#".
    std::string line = "#";
    line += std::to_string(decoded.instance);
    line += ' ';
    line += VariableKindName(decoded.kind);
    line += ' ';
    line += std::to_string(decoded.number);
    line += " = ";
    line += number;
    line += "  ";
    line += decoded.meaning;
    return line;
}

std::vector<uint8_t> InputBits(const HostVariables& variables) {
    std::vector<uint8_t> bits(variables.InputCount());
    for (uint32_t n = 0; n < bits.size(); ++n) bits[n] = variables.Input(n) ? 1 : 0;
    return bits;
}

std::vector<uint8_t> OutputBits(const HostVariables& variables) {
    std::vector<uint8_t> bits(variables.OutputCount());
    for (uint32_t n = 0; n < bits.size(); ++n) bits[n] = variables.Output(n) ? 1 : 0;
    return bits;
}

// Bits within a range are written together, and ranges are separated by one space.
std::string BitText(const std::vector<uint8_t>& bits, const NumberRanges& chosen) {
    std::string text;
    const NumberRanges shown = chosen.Below(static_cast<uint32_t>(bits.size()));
    for (const NumberRange& range : shown.Ranges()) {
        if (!text.empty()) text += ' ';
        for (uint64_t n = range.first; n <= range.last; ++n) {
            text += bits[static_cast<size_t>(n)] != 0 ? '1' : '0';
        }
    }
    return text;
}

}  // namespace refhost
