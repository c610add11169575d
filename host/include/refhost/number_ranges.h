// Sets of variable numbers written as ranges, for the views and the plug-ins:
// "18-19,100-109" is words 18, 19 and 100 to 109.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace refhost {

struct NumberRange {
    uint32_t first;
    uint32_t last;  // inclusive
};

class NumberRanges {
public:
    NumberRanges() = default;

    // Adds first .. first + count - 1 (nothing for a count of 0; cut at the
    // top of the 32-bit range).
    void Add(uint32_t first, uint64_t count);
    void Add(const NumberRanges& other);

    // Ranges in increasing order, overlapping or adjacent ones joined.
    const std::vector<NumberRange>& Ranges() const { return ranges_; }
    bool Empty() const { return ranges_.empty(); }
    uint64_t Count() const;
    bool Contains(uint32_t number) const;
    // The numbers below limit.
    NumberRanges Below(uint32_t limit) const;
    // Every number, in increasing order (use on small sets).
    std::vector<uint32_t> Numbers() const;
    // "0-7,18,20-23"; "none" for the empty set.
    std::string Text() const;

    // Parses "18-19,100-109", "5", "none" (the empty set) or "all" (every
    // number). False with error set on anything else.
    static bool Parse(const std::string& text, NumberRanges* out, std::string* error);

private:
    void Join();
    std::vector<NumberRange> ranges_;
};

// Bits chosen for a view: inputs and outputs, written "I0-31,O0-15" (the
// letter holds for the ranges that follow it; "none" chooses nothing).
struct BitSelection {
    NumberRanges inputs;
    NumberRanges outputs;
    static bool Parse(const std::string& text, BitSelection* out, std::string* error);
};

}  // namespace refhost
