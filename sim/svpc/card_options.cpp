/*
 * Turns the host's --card and --card-scenario options into an I/O space bus holding simulated
 * cards. BuildCardBus loads the scenario once, adds one card per definition with that base's
 * setup, and then rejects scenario sections naming no card.
 */
#include "card_options.h"

#include "number_text.h"
#include "scenario.h"

namespace svpc {

namespace {

constexpr char kPrefix[] = "svpc@";

}  // namespace

bool ParseCardDefinition(const std::string& text, uint32_t* base, std::string* error) {
    const std::string prefix = kPrefix;
    uint32_t value = 0;
    // The text must start with the prefix, which rfind at position 0 tests. The rest must pass
    // ParseNumber with the limit IoSpaceBus::kBaseLimit - 1 and be a multiple of 16: "svpc@0x300"
    // gives 768, and "svpc@0x308" fails on remainder 8.
    if (text.rfind(prefix, 0) != 0 ||
        !ParseNumber(text.substr(prefix.size()), IoSpaceBus::kBaseLimit - 1, &value) ||
        value % 16 != 0) {
        // error may be null; false is returned either way.
        if (error != nullptr) {
            *error = "--card '" + text +
                     "': expected svpc@BASE, BASE a multiple of 0x10 below 0x400 (e.g. svpc@0x300)";
        }
        return false;
    }
    *base = value;
    return true;
}

std::unique_ptr<IoSpaceBus> BuildCardBus(const std::vector<std::string>& cardDefinitions,
                                         const std::string& scenarioFile, std::string* error,
                                         TickSource* clock) {
    // Stores the reason when error is given and returns a null pointer, so each failure below
    // yields nullptr.
    auto fail = [&](const std::string& why) {
        if (error != nullptr) *error = why;
        return nullptr;
    };
    if (cardDefinitions.empty()) return fail("--card-scenario needs at least one --card");
    Scenario scenario;
    std::string why;
    // An empty file name skips loading; each card then takes its setup from the unloaded Scenario.
    if (!scenarioFile.empty() && !scenario.Load(scenarioFile, &why)) return fail(why);
    auto bus =
        clock == nullptr ? std::make_unique<IoSpaceBus>() : std::make_unique<IoSpaceBus>(*clock);
    for (const std::string& definition : cardDefinitions) {
        uint32_t base = 0;
        if (!ParseCardDefinition(definition, &base, &why)) return fail(why);
        // Stops at the first bad definition or AddCard refusal; cards already added are destroyed
        // with the bus.
        if (bus->AddCard(base, scenario.SetupFor(base), &why) == nullptr) return fail(why);
    }
    // Runs after every card is added, so a section for a card named later still matches.
    for (uint32_t base : scenario.SectionBases()) {
        if (bus->CardAt(base) == nullptr) {
            return fail(scenarioFile + ": a section for a card at " + HexAddress(base) +
                        " that no --card names");
        }
    }
    return bus;
}

const char* CardOptionsHelp() {
    return R"(Simulated SV-PC cards (HostService codes 0 to 3):
  --card svpc@0x300 puts a card at that base (repeatable; bases are multiples
  of 0x10 below 0x400). Without --card the card bus is plain memory.
  An address with no card behind it reads 0xFF; writes there are lost.
  --card-scenario FILE describes the cards, one statement a line, # comments;
  lines before the first "card BASE" line apply to every card, the lines after
  it to that card only:
    stations 0 1 4-6            present station positions (0..31)
    station-register POS VALUE  exact byte of a station register
    station-count N             answer to 0x4F (default: present + 1)
    baud N | option N | setting-l N   answers to 0x45, 0x47; 0x4C at power-up
    module ADDR[-ADDR] in|out|inout digital|analog [BEHAVIOUR] | none
      digital at 0..127, analog at 128..255; BEHAVIOUR of an input:
      fixed V | walk MS | count MS | ramp FROM TO STEP MS | square A B MS
    busy-ms N | busy-polls N    command register non-zero after a write (ms of
                                the card, reads of the register; default 0)
    ready-ms N | ready-polls N  ready register 0 after the command was taken
    start-ms N                  from 0x08 to state 1 (default 300)
    message AT_MS STATUS P0 P1 P2 P3   raised by a 0x04 at or after AT_MS
    fault absent | wrong-signature | command-stuck [after N] |
          never-ready [after N] | network-down | query-timeout [CODE] | none
  Full description: sim/svpc/README.md.)";
}

}  // namespace svpc
