// The driver's side of an SV-PC card, played by the tests: register accesses
// at the card's I/O addresses through a card bus, the two-phase ready wait
// with its 2000 ms limit per phase (busy polls, the time checked after each
// poll that did not show the awaited value), commands, messages, and the
// network start sequence. Time is a SimulatedClock that the client reads the
// way the driver reads its tick counter.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "refhost/card_bus.h"
#include "svpc/card_registers.h"
#include "svpc/tick_source.h"

namespace svpc_test {

class CardClient {
public:
    static constexpr uint32_t kWaitLimitMs = 2000;

    CardClient(refhost::CardBus& bus, uint32_t base, svpc::SimulatedClock& clock)
        : bus_(bus), base_(base), clock_(clock) {}

    uint8_t Read(uint16_t r) { return bus_.ReadByte(svpc::CardAddress(base_, r)); }
    void Write(uint16_t r, uint8_t value) { bus_.WriteByte(svpc::CardAddress(base_, r), value); }
    void ReadBlock(uint16_t r, uint8_t* buffer, uint32_t count) {
        bus_.ReadBlock(svpc::CardAddress(base_, r), buffer, count);
    }
    void WriteBlock(uint16_t r, const uint8_t* buffer, uint32_t count) {
        bus_.WriteBlock(svpc::CardAddress(base_, r), buffer, count);
    }

    bool SignatureMatches();
    // Both phases; false once a phase has waited more than kWaitLimitMs.
    bool WaitReady();
    // Parameters as given (none, P1, or P1 and P2); false on a time-out.
    bool Send(uint8_t code, bool waitAfter, std::vector<uint8_t> parameters = {});
    // A query with waitAfter: the answer register, or nothing on a time-out.
    std::optional<uint8_t> Query(uint8_t code, std::vector<uint8_t> parameters = {});
    // Takes a waiting message: the status (0: none) and "Parameter 0" to "3".
    uint8_t ReadMessage(uint8_t parameters[4]);

    // The start sequence as the driver plays it: stop, settings, the
    // modules of `modules` (confmodule layout), start, then 500 ms sleeps
    // between state reads until state 1 or 2000 ms. The last state read, or
    // nothing when a command timed out.
    struct Settings {
        uint8_t baud = 3;
        uint8_t networkOption = 0;
        uint8_t stationCount = 2;
        std::optional<uint16_t> watchdogMs;
    };
    std::optional<uint8_t> StartNetwork(const Settings& settings,
                                        const std::vector<uint8_t>& modules);

private:
    bool WaitFor(uint16_t r, bool (*done)(uint8_t));

    refhost::CardBus& bus_;
    uint32_t base_;
    svpc::SimulatedClock& clock_;
};

}  // namespace svpc_test
