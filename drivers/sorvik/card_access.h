// The SV-PC card as the driver reaches it: every register access is one call
// of the host's service function (codes 0 to 3) at the address that the
// card's base and the register number give; the command mailbox with its
// two-phase handshake; the card's messages and signature.
#pragma once

#include <cstdint>

namespace sorvik {

// Registers the driver uses (one byte each, numbered 0 to 1023).
enum CardRegister : uint16_t {
    kDigitalInputs = 0,        // 0..127: module m
    kAnalogInputsLow = 128,    // 128..255: channel c low byte
    kDigitalOutputs = 256,     // 256..383: module m
    kAnalogInputsHigh = 384,   // 384..511: channel c high byte
    kAnalogOutputsLow = 512,   // 512..639
    kAnalogOutputsHigh = 640,  // 640..767
    kStationRegisters = 768,   // 768..799: station positions 0..31
    kAnswerRegister = 960,
    kReadyRegister = 968,
    kCommandParam2 = 974,
    kCommandParam1 = 975,
    kSignatureRegisters = 976,  // 976..980: "SV-PC"
    kMessageFlagRegister = 1004,
    kParameter2Register = 1005,  // message block 1005..1007
    kParameter1Register = 1006,
    kParameter3Register = 1007,
    kStateRegister = 1019,
    kParameter0Register = 1020,
    kStatusRegister = 1022,
    kCommandRegister = 1023,
};

// Command codes.
enum CardCommand : uint8_t {
    kStatusRefresh = 0x04,
    kSetWatchdog = 0x07,
    kStartNetwork = 0x08,
    kStopNetwork = 0x0A,
    kBeginConfigurationRead = 0x11,
    kDeclareOutputModule = 0x40,
    kQueryOutputType = 0x41,
    kDeclareInputModule = 0x42,
    kQueryInputType = 0x43,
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

inline constexpr uint8_t kNetworkRunning = 1;
inline constexpr uint8_t kReadyValue = 0xFF;
// Each phase of the handshake gives up after more than this many ms.
inline constexpr uint32_t kHandshakePhaseMs = 2000;

// The I/O address of register r on a card at base: the low four bits of r
// select one of 16 consecutive addresses from the base, the upper six (the
// page) ride on address bits 10 to 15.
constexpr uint32_t CardAddress(int32_t base, uint32_t r) {
    return static_cast<uint32_t>(base) + (r / 16) * 1024 + r % 16;
}

// A card message: "Parameter 0" to "Parameter 3" (registers 1020, 1006, 1005,
// 1007 in that order).
struct CardMessage {
    uint8_t parameters[4];
};

// The card at one base address. A value object: it holds only the base.
class SvpcCard {
public:
    explicit SvpcCard(int32_t base) : base_(base) {}

    int32_t Base() const { return base_; }

    uint8_t ReadRegister(uint32_t r) const;
    void WriteRegister(uint32_t r, uint8_t value) const;
    // n registers from r, all inside one page of 16 (consecutive addresses).
    void ReadBlock(uint32_t r, uint8_t* buffer, uint32_t n) const;
    void WriteBlock(uint32_t r, const uint8_t* buffer, uint32_t n) const;

    // The command register reads 0, then the ready register 0xFF: each phase
    // a busy poll that gives up once more than 2000 ms have passed since it
    // began (unsigned tick differences). 0 ready, -1 time-out.
    int32_t WaitReady() const;

    // WaitReady, the parameters (P1 to 975, then P2 to 974), the code to
    // 1023, and with waitAfter a second WaitReady. 0 sent, -1 time-out (a
    // first wait that times out writes nothing).
    int32_t SendCommand(bool waitAfter, uint8_t code) const;
    int32_t SendCommand(bool waitAfter, uint8_t code, uint8_t p1) const;
    int32_t SendCommand(bool waitAfter, uint8_t code, uint8_t p1, uint8_t p2) const;

    // Takes the waiting message, if any: its status byte (0: none waiting,
    // message untouched).
    uint8_t ReadMessage(CardMessage& message) const;

    uint8_t ReadState() const { return ReadRegister(kStateRegister); }
    uint8_t ReadAnswer() const { return ReadRegister(kAnswerRegister); }
    // Registers 976..980 read "SV-PC", read one by one.
    bool CheckSignature() const;

private:
    int32_t Send(bool waitAfter, uint8_t code, int parameterCount, uint8_t p1, uint8_t p2) const;
    bool PollUntil(uint32_t r, uint8_t wanted) const;

    int32_t base_;
};

}  // namespace sorvik
