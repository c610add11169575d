// Everything that makes one simulated card what it is: the network really
// installed behind it, its field inputs, its timing, its faults and the
// messages it will raise. A scenario file describes it (scenario.h); tests
// may also fill it in code.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "card_registers.h"
#include "command_handshake.h"
#include "field_input.h"

namespace svpc {

// What a present station's register reads: the high four bits mark the
// station, the low four are the card's own (a link status, always 3 here) and
// must be ignored by whoever reads them.
inline constexpr uint8_t kPresentStation = 0xF3;

// The network as it is wired, which the query commands report; it may differ
// from what a driver declares.
struct InstalledConfig {
    std::array<uint8_t, kStationCount> stations{};  // registers 768..799
    // Answer to 0x4F; unset: the present stations (non-zero high four bits)
    // plus one, the card itself.
    std::optional<uint8_t> stationCount;
    uint8_t baud = 3;           // answer to 0x45 (speed code)
    uint8_t networkOption = 0;  // answer to 0x47
    uint8_t settingL = 31;      // the 0x4C value at power-up (0x4D answers the current one)
    // One byte per module address: input ModuleType in the low four bits,
    // output ModuleType in the high four bits.
    std::array<uint8_t, 256> modules{};

    uint8_t StationCountAnswer() const;
};

struct CardFaults {
    bool absent = false;          // nothing answers at the card's addresses
    bool wrongSignature = false;  // the signature reads "SV-PX"
    bool commandStuck = false;    // the command register reads 0xFF and takes nothing
    // The first this many commands run; the next code written is never taken:
    // the command register keeps reading it.
    std::optional<uint32_t> commandStuckAfter;
    // The first this many commands run; the next one is taken but never
    // completes: the ready register stays at 0.
    std::optional<uint32_t> neverReadyAfter;
    bool networkDown = false;  // 0x08 leaves the network starting (state 2) for ever
    // Queries never complete: every query (0x41, 0x43, 0x45, 0x47, 0x4D,
    // 0x4F) when queryTimeoutCode is 0, else only that code.
    bool queryTimeout = false;
    uint8_t queryTimeoutCode = 0;
};

// A card message: raised by the first 0x04 that completes at or after atMs
// (milliseconds since power-up) while no other message is waiting.
struct CardMessage {
    uint32_t atMs = 0;
    uint8_t status = 1;                   // never 0: a status of 0 means "no message" to the driver
    std::array<uint8_t, 4> parameters{};  // "Parameter 0" to "Parameter 3"
};

struct CardSetup {
    InstalledConfig installed;
    std::array<FieldInput, kIoChannels> digitalInputs{};  // by module address 0..127
    std::array<FieldInput, kIoChannels> analogInputs{};   // by channel 0..127
    HandshakeTimings timings;
    uint32_t startMs = 300;  // from a completed 0x08 to state 1
    CardFaults faults;
    std::vector<CardMessage> messages;  // raised in this order
};

}  // namespace svpc
