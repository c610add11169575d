/*
 * Drives a card register by register the way the driver does. Each command waits for the command
 * register to read 0 and then the ready register to read 0xFF, writes its parameters, then writes
 * the code, and may wait again. The waits busy-poll with no sleep and check the clock only after a
 * poll that missed. With the fixture's clock, time therefore moves only through those tick reads.
 * StartNetwork chains its commands with &&, so the first time-out ends the sequence and nothing
 * after it is written.
 */
#include "card_client.h"

#include <utility>

namespace svpc_test {

using namespace svpc;

// Compares register by register and stops at the first mismatch, so an absent card reading 0xFF
// fails at the first signature register.
bool CardClient::SignatureMatches() {
    for (uint16_t k = 0; k < kSignatureLength; ++k) {
        if (Read(static_cast<uint16_t>(SignatureRegisters + k)) != kSignature[k]) return false;
    }
    return true;
}

bool CardClient::WaitFor(uint16_t r, bool (*done)(uint8_t)) {
    const uint32_t start = clock_.ReadTick();
    while (!done(Read(r))) {
        // Unsigned subtraction keeps the elapsed time right across a wrap of the tick counter. The
        // strict > gives up only after more than kWaitLimitMs.
        if (clock_.ReadTick() - start > kWaitLimitMs) return false;
    }
    return true;
}

// The order matters: the command register must be free before the ready register is trusted, and
// the second wait does not run if the first fails.
bool CardClient::WaitReady() {
    return WaitFor(CommandRegister, [](uint8_t v) { return v == 0; }) &&
           WaitFor(ReadyRegister, [](uint8_t v) { return v == 0xFF; });
}

bool CardClient::Send(uint8_t code, bool waitAfter, std::vector<uint8_t> parameters) {
    if (!WaitReady()) return false;
    // Parameters go in before the code, so the card finds them when it takes the command; entries
    // past the second are never written.
    if (parameters.size() > 0) Write(CommandParam1, parameters[0]);
    if (parameters.size() > 1) Write(CommandParam2, parameters[1]);
    Write(CommandRegister, code);
    return !waitAfter || WaitReady();
}

std::optional<uint8_t> CardClient::Query(uint8_t code, std::vector<uint8_t> parameters) {
    if (!Send(code, true, std::move(parameters))) return std::nullopt;
    return Read(AnswerRegister);
}

uint8_t CardClient::ReadMessage(uint8_t parameters[4]) {
    // With the flag at 0 nothing is written and the caller's buffer stays as it was.
    if (Read(MessageFlagRegister) == 0) return 0;
    Write(MessageFlagRegister, 0);
    parameters[0] = Read(Parameter0Register);
    ReadBlock(Parameter2Register, parameters + 1, 3);
    // After the swap the buffer holds the message parameters 0 to 3 in order, as the messages test
    // checks.
    std::swap(parameters[1], parameters[2]);
    const uint8_t status = Read(StatusRegister);
    Write(StatusRegister, 0);
    return status;
}

std::optional<uint8_t> CardClient::StartNetwork(const Settings& settings,
                                                const std::vector<uint8_t>& modules) {
    // Setting L is always 31. The watchdog is sent only when set, low byte first; for example, 300
    // ms is sent as {44, 1}.
    const bool sent =
        Send(kStopNetwork, false) && Send(kSetSettingL, false, {31}) &&
        Send(kSetBaud, false, {settings.baud}) &&
        Send(kSetNetworkOption, false, {settings.networkOption}) &&
        Send(kSetStationCount, false, {settings.stationCount}) &&
        (!settings.watchdogMs || Send(kSetWatchdog, false,
                                      {static_cast<uint8_t>(*settings.watchdogMs & 0xFF),
                                       static_cast<uint8_t>(*settings.watchdogMs >> 8)})) &&
        Send(kEndSettings, false);
    if (!sent) return std::nullopt;
    for (size_t m = 0; m < modules.size(); ++m) {
        const auto address = static_cast<uint8_t>(m);
        // In a module byte, bits 0x30 mark outputs and bits 0x03 mark inputs, so 0x11 is declared
        // twice; the module's index is its address.
        if ((modules[m] & 0x30) != 0 && !Send(kDeclareOutputModule, false, {address})) {
            return std::nullopt;
        }
        if ((modules[m] & 0x03) != 0 && !Send(kDeclareInputModule, false, {address})) {
            return std::nullopt;
        }
    }
    if (!Send(kStartNetwork, false)) return std::nullopt;
    const uint32_t start = clock_.ReadTick();
    uint8_t state = 0;
    // There is at least one 500 ms sleep and read. The last state is returned even when it never
    // reached kNetworkRunning.
    do {
        clock_.Sleep(500);
        state = Read(StateRegister);
    } while (state != kNetworkRunning && clock_.ReadTick() - start < kWaitLimitMs);
    return state;
}

}  // namespace svpc_test
