/*
 * Moves data between an active instance and its card each cycle; each function returns 0 at once
 * when active is 0. StatusRead sends a status refresh and copies the state and any waiting message
 * into the status words. InputFunction and OutputFunction walk the module table: digital addresses
 * 0..127 use one register each, and analog groups of four channels at 128 + 4g are moved as a
 * low-byte block and a high-byte block. ReadInputs and WriteOutputs hand these two functions to
 * the host's RunInstanceService. ClearOutputs writes 0 to every configured output register.
 */
#include "cyclic_exchange.h"

#include "card_access.h"
#include "framework/host_service.h"
#include "framework/host_variables.h"
#include "sorvik_instance.h"
#include "status_words.h"

namespace sorvik {
namespace {

constexpr uint32_t kDigitalAddresses = 128;
constexpr uint32_t kAnalogGroups = 32;
constexpr uint32_t kGroupSize = 4;

// Address of analog group g (0..31): 128 + 4g; its channels c = 4g .. 4g + 3.
constexpr uint32_t GroupChannel(uint32_t g) { return g * kGroupSize; }
// For example, group 3 covers channels 12..15 at module address 140.
constexpr uint32_t GroupAddress(uint32_t g) { return kDigitalAddresses + GroupChannel(g); }

}  // namespace

int32_t StatusRead(framework::DriverInstance* handle) {
    const SorvikInstance& instance = Record(handle);
    if (instance.active == 0) return 0;
    const SvpcCard card(instance.adr);
    // The command is not waited on afterwards; a time-out returns -1 before any status word is
    // written.
    if (card.SendCommand(false, kStatusRefresh) != 0) return -1;
    WriteStatusWord(instance, kStateWord, card.ReadState());
    CardMessage message{};
    const uint8_t status = card.ReadMessage(message);
    // Status 0 means no message is waiting, so the message words keep their earlier values.
    if (status == 0) return 0;
    WriteStatusWord(instance, kMessageStatusWord, status);
    WriteMessageWords(instance, message);
    return 0;
}

int32_t TV_CDECL InputFunction(framework::DriverInstance* handle) {
    SorvikInstance& instance = Record(handle);
    if (instance.active == 0) return 0;
    const framework::HostContext* context = framework::CurrentContext();
    const SvpcCard card(instance.adr);
    // Only digital input modules feed the writer, so their bytes land on consecutive host bits
    // from boolinp with no gaps for other addresses.
    framework::InputBitWriter bits(context, instance.boolinp);
    for (uint32_t m = 0; m < kDigitalAddresses; ++m) {
        if (InputType(instance.confmodule[m]) != kDigitalModule) continue;
        bits.Put(card.ReadRegister(kDigitalInputs + m));
    }
    // The host word advances only inside analog groups, four words per group, so the words stay
    // packed from wordinp.
    int64_t word = instance.wordinp;
    for (uint32_t g = 0; g < kAnalogGroups; ++g) {
        // Only the type at the group's first address decides; the other three addresses of the
        // group are not looked at.
        if (InputType(instance.confmodule[GroupAddress(g)]) != kAnalogModule) continue;
        const uint32_t first = GroupChannel(g);
        uint8_t low[kGroupSize];
        uint8_t high[kGroupSize];
        card.ReadBlock(kAnalogInputsLow + first, low, kGroupSize);
        card.ReadBlock(kAnalogInputsHigh + first, high, kGroupSize);
        for (uint32_t k = 0; k < kGroupSize; ++k, ++word) {
            // A value reaches the host once two input cycles in a row read it.
            const auto value = static_cast<uint16_t>(low[k] | (high[k] << 8));
            if (value == instance.lastAnalogInput[first + k]) {
                framework::WriteWord(context, word, value);
            } else {
                // With readings 0x1234 and then 0x1235, nothing is written and 0x1235 is kept for
                // the next comparison; a second 0x1235 would then be written.
                instance.lastAnalogInput[first + k] = value;
            }
        }
    }
    return 0;
}

int32_t TV_CDECL OutputFunction(framework::DriverInstance* handle) {
    const SorvikInstance& instance = Record(handle);
    if (instance.active == 0) return 0;
    const framework::HostContext* context = framework::CurrentContext();
    const SvpcCard card(instance.adr);
    framework::OutputBitReader bits(context, instance.boolout);
    for (uint32_t m = 0; m < kDigitalAddresses; ++m) {
        if (OutputType(instance.confmodule[m]) != kDigitalModule) continue;
        card.WriteRegister(kDigitalOutputs + m, bits.Take());
    }
    int64_t word = instance.wordout;
    for (uint32_t g = 0; g < kAnalogGroups; ++g) {
        if (OutputType(instance.confmodule[GroupAddress(g)]) != kAnalogModule) continue;
        uint8_t low[kGroupSize];
        uint8_t high[kGroupSize];
        // Each word is split into two bytes: 0x1234 gives low 0x34 and high 0x12.
        for (uint32_t k = 0; k < kGroupSize; ++k, ++word) {
            const uint16_t value = framework::ReadWord(context, word);  // 0 beyond the table
            low[k] = static_cast<uint8_t>(value & 0xFF);
            high[k] = static_cast<uint8_t>(value >> 8);
        }
        const uint32_t first = GroupChannel(g);
        // The low block goes before the high block, each as four consecutive registers inside one
        // page.
        card.WriteBlock(kAnalogOutputsLow + first, low, kGroupSize);
        card.WriteBlock(kAnalogOutputsHigh + first, high, kGroupSize);
    }
    return 0;
}

int32_t ReadInputs(framework::DriverInstance* instance) {
    return framework::RunInstanceService(&InputFunction, instance);
}

int32_t WriteOutputs(framework::DriverInstance* instance) {
    return framework::RunInstanceService(&OutputFunction, instance);
}

// Unlike the cycle functions, this one runs directly rather than through RunInstanceService.
int32_t ClearOutputs(framework::DriverInstance* handle) {
    const SorvikInstance& instance = Record(handle);
    if (instance.active == 0) return 0;
    const SvpcCard card(instance.adr);
    for (uint32_t m = 0; m < kDigitalAddresses; ++m) {
        if (OutputType(instance.confmodule[m]) == kDigitalModule) {
            card.WriteRegister(kDigitalOutputs + m, 0);
        }
    }
    // Address by address: the low and the high byte of channel m - 128.
    for (uint32_t m = kDigitalAddresses; m < kModuleAddresses; ++m) {
        // Here each analog address is tested on its own rather than by group; for example, address
        // 130 clears channel 2 at registers 514 and 642.
        if (OutputType(instance.confmodule[m]) == kAnalogModule) {
            const uint32_t channel = m - kDigitalAddresses;
            card.WriteRegister(kAnalogOutputsLow + channel, 0);
            card.WriteRegister(kAnalogOutputsHigh + channel, 0);
        }
    }
    return 0;
}

}  // namespace sorvik
