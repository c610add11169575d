// The reference host's card options: `--card svpc@BASE` (repeatable) and
// `--card-scenario FILE` turn into an I/O space holding those cards.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "io_space_bus.h"
#include "tick_source.h"

namespace svpc {

// "svpc@0x300", "svpc@$300" or "svpc@768": the card's base address.
bool ParseCardDefinition(const std::string& text, uint32_t* base, std::string* error);

// The bus with one card per definition, each set up from the scenario file (none:
// an empty network, no faults). nullptr, with *error, when a definition or the file
// is in fault, or when the file has a section for a base no definition names.
// clock: the cards' time (must outlive the bus); nullptr: the system's ticks.
std::unique_ptr<IoSpaceBus> BuildCardBus(const std::vector<std::string>& cardDefinitions,
                                         const std::string& scenarioFile, std::string* error,
                                         TickSource* clock = nullptr);

// A summary of the options and of the scenario format, for --help.
const char* CardOptionsHelp();

}  // namespace svpc
