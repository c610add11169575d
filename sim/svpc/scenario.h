// Scenario files: the installed network, field inputs, timing, faults and
// messages of the simulated cards, in a small line-oriented text format
// (described in README.md, summed up in CardOptionsHelp()).
//
// Lines before the first `card BASE` line apply to every card; the lines after
// `card BASE` apply, on top of them, to the card at that base only.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "card_setup.h"

namespace svpc {

class Scenario {
public:
    // False, with *error naming the line, at the first line in fault.
    bool Parse(const std::string& text, std::string* error);
    bool Load(const std::string& path, std::string* error);

    // The setup of the card at base.
    CardSetup SetupFor(uint32_t base) const;
    // Bases that have a section of their own.
    std::vector<uint32_t> SectionBases() const;

private:
    CardSetup common_;
    std::map<uint32_t, CardSetup> sections_;
};

}  // namespace svpc
