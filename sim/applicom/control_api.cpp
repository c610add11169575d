// The control API, as the library exports it.
#include "applicom.h"
#include "stand_in.h"

using applicomsim::StandIn;

extern "C" {

// Each call forwards to the single StandIn instance, so every caller shares one simulated state.
void applicom_sim_reset(void) { StandIn::Instance().Reset(); }

int applicom_sim_reset_from_environment(void) { return StandIn::Instance().ResetFromEnvironment(); }

int applicom_sim_configure(const char* text) {
    // A null text is configured as empty text.
    return StandIn::Instance().Configure(text != nullptr ? text : "");
}

int applicom_sim_configure_file(const char* path) {
    // A null path gives -1, the same answer as a file that cannot be read.
    return path != nullptr ? StandIn::Instance().ConfigureFile(path) : -1;
}

const char* applicom_sim_last_error(void) { return StandIn::Instance().LastError(); }

int applicom_sim_poke(uint16_t channel, uint16_t equipment, const char* area, uint32_t address,
                      uint32_t count, const void* items) {
    return StandIn::Instance().Poke(channel, equipment, area, address, count, items);
}

int applicom_sim_peek(uint16_t channel, uint16_t equipment, const char* area, uint32_t address,
                      uint32_t count, void* items) {
    return StandIn::Instance().Peek(channel, equipment, area, address, count, items);
}

// Any nonzero value turns logging on.
void applicom_sim_set_logging(int on) { StandIn::Instance().SetLogging(on != 0); }

uint32_t applicom_sim_log_size(void) { return StandIn::Instance().LogSize(); }

int applicom_sim_log_entry(uint32_t index, ApplicomSimCall* entry) {
    // The bool result becomes 1 when the entry was copied and 0 when there is none.
    return StandIn::Instance().LogEntry(index, entry) ? 1 : 0;
}

void applicom_sim_clear_log(void) { StandIn::Instance().ClearLog(); }

uint32_t applicom_sim_call_count(const char* function) {
    return StandIn::Instance().CallCount(function);
}

uint32_t applicom_sim_watchdog_count(uint16_t channel, uint16_t* lastWord) {
    return StandIn::Instance().WatchdogCount(channel, lastWord);
}

void applicom_sim_bus(ApplicomSimBus* bus) {
    // A null bus is ignored, and nothing is written.
    if (bus != nullptr) *bus = StandIn::Instance().Bus();
}

int applicom_sim_bus_balanced(void) {
    const ApplicomSimBus bus = StandIn::Instance().Bus();
    // Balanced means no successful initbus is still open and no exitbus came while the bus was
    // closed.
    return bus.openDepth == 0 && bus.exitWhileClosed == 0 ? 1 : 0;
}

}  // extern "C"
