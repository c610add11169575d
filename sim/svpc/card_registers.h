// The SV-PC card as its driver sees it: 1024 byte-wide registers, the command
// codes, the module types and the address of each register in the PC's I/O
// space.
#pragma once

#include <cstdint>

namespace svpc {

inline constexpr uint16_t kRegisterCount = 1024;

// I/O areas (m: module address 0..255; c = m - 128: analog channel 0..127).
inline constexpr uint16_t kDigitalInputs = 0;       // 0..127: input module m = r
inline constexpr uint16_t kAnalogInputLow = 128;    // 128..255: channel r - 128, low byte
inline constexpr uint16_t kDigitalOutputs = 256;    // 256..383: output module r - 256
inline constexpr uint16_t kAnalogInputHigh = 384;   // 384..511: channel r - 384, high byte
inline constexpr uint16_t kAnalogOutputLow = 512;   // 512..639: channel r - 512, low byte
inline constexpr uint16_t kAnalogOutputHigh = 640;  // 640..767: channel r - 640, high byte
inline constexpr uint16_t kIoChannels = 128;  // modules per digital area, channels per analog one

// Single registers and small blocks.
enum CardRegister : uint16_t {
    StationRegisters = 768,  // 768..799: station positions 0..31, high four bits significant
    AnswerRegister = 960,
    ReadyRegister = 968,
    CommandParam2 = 974,
    CommandParam1 = 975,
    SignatureRegisters = 976,  // 976..980: "SV-PC"
    MessageFlagRegister = 1004,
    Parameter2Register = 1005,
    Parameter1Register = 1006,
    Parameter3Register = 1007,
    StateRegister = 1019,
    Parameter0Register = 1020,
    StatusRegister = 1022,
    CommandRegister = 1023,
};

inline constexpr uint16_t kStationCount = 32;
inline constexpr char kSignature[] = "SV-PC";
inline constexpr uint16_t kSignatureLength = 5;

enum CardCommand : uint8_t {
    kRefreshState = 0x04,
    kSetWatchdog = 0x07,
    kStartNetwork = 0x08,
    kStopNetwork = 0x0A,
    kBeginConfigurationRead = 0x11,
    kDeclareOutputModule = 0x40,
    kQueryOutputModule = 0x41,
    kDeclareInputModule = 0x42,
    kQueryInputModule = 0x43,
    kSetBaud = 0x44,
    kQueryBaud = 0x45,
    kSetNetworkOption = 0x46,
    kQueryNetworkOption = 0x47,
    kSetSettingL = 0x4C,
    kQuerySettingL = 0x4D,
    kSetStationCount = 0x4E,
    kQueryStationCount = 0x4F,
    kEndSettings = 0x5F,
};

// True for the commands that put an answer in AnswerRegister.
constexpr bool IsQuery(uint8_t code) {
    return code == kQueryOutputModule || code == kQueryInputModule || code == kQueryBaud ||
           code == kQueryNetworkOption || code == kQuerySettingL || code == kQueryStationCount;
}

// Values of StateRegister. Only 1 has a meaning for the driver; the others
// are this card's own.
enum NetworkState : uint8_t {
    kNetworkStopped = 0,
    kNetworkRunning = 1,
    kNetworkStarting = 2,
    kNetworkRefused = 3,  // 0x08 without a station count, a module or the end of the settings
};

// Type of one side of a module address; a module byte holds the input type in
// its low four bits and the output type in its high four bits.
enum class ModuleType : uint8_t { None = 0, Digital = 1, Analog = 2 };

constexpr uint8_t InputType(uint8_t moduleByte) { return moduleByte & 0x0F; }
constexpr uint8_t OutputType(uint8_t moduleByte) { return moduleByte >> 4; }

// The I/O address of register r on a card at base: the low four bits of r on
// address bits 0 to 3, its page (r div 16) on address bits 10 to 15.
constexpr uint32_t CardAddress(uint32_t base, uint32_t r) {
    return base + (r / 16) * 1024 + r % 16;
}

}  // namespace svpc
