// One simulated SV-PC card: its 1024 registers, the command handshake, every
// command of its table, the field network behind it (installed stations and
// modules, inputs that change over time, outputs kept for inspection), card
// messages and faults.
//
// The bus (io_space_bus.h) calls Read and Write with register numbers. Every
// access first brings the card up to its clock's time: a pending command
// moves on or completes (its effect happens at the time it completes), a
// starting network reaches state 1.
//
// Registers:
//   0..127, 128..255, 384..511  the input image. While the network runs (state
//       1), a register of an installed input module or channel reads the
//       field value of this moment; otherwise it keeps what it last showed
//       (0 at power-up). Writes are ignored.
//   256..383, 512..767  the output image: written by the driver, read back.
//   768..799  installed stations (kPresentStation for a present one).
//   960  answer of the last query; 968  0xFF once the last command completed.
//   974, 975  command parameters (read back as written).
//   976..980  "SV-PC" ("SV-PX" with the fault wrongSignature).
//   1004  non-zero while a message waits; writing 0 takes it.
//   1005..1007, 1020, 1022  message bytes and status; 1022 is cleared by a 0.
//   1019  network state (card_registers.h NetworkState).
//   1023  the code until the card has taken it, then 0 (0xFF for ever with the
//         fault commandStuck).
//   Every other register reads 0; a write the driver has no business making
//   is ignored and counted (strayWrites).
//
// Commands (effect at completion; P1 from register 975, P2 from 974 as they
// stood when the code was written):
//   0x0A  stop: state 0; the station count, the module declarations and the
//         end of the settings must be given again before the next start.
//   0x44, 0x46, 0x4C, 0x4E  keep P1 as baud, option, setting L, station count.
//   0x07  watchdog = P1 + 256 x P2 ms (kept, no effect on the network).
//   0x5F  end of the settings.
//   0x40, 0x42  declare an output, an input module at address P1.
//   0x08  start: with a station count, at least one module and the end of
//         the settings since the last 0x0A, state 2, then 1 after startMs;
//         otherwise state 3.
//   0x11  begin a configuration read (counted).
//   0x41, 0x43  answer the installed output, input ModuleType of address P1.
//   0x45, 0x47, 0x4F  answer the installed speed code, option, station count.
//   0x4D  answers the current setting L (installed.settingL until a 0x4C).
//   0x04  raises the next due message when none waits.
//   Any other code completes with no effect (counted as unknown).
// A code written while the previous command has not completed is ignored
// (counted); so is a code 0. The faults commandStuckAfter, neverReadyAfter and
// queryTimeout stall a command; it then stays pending for ever.
//
// Thread-safe: every call takes the card's lock, so a test may inspect the
// card while the host's thread reads and writes it.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <vector>

#include "card_registers.h"
#include "card_setup.h"
#include "command_handshake.h"
#include "spin_lock.h"
#include "tick_source.h"

namespace svpc {

// One command as the card took it.
struct CommandRecord {
    uint32_t timeMs = 0;  // the card's clock when the code was written
    uint8_t code = 0;
    uint8_t param1 = 0;  // register 975 at that moment
    uint8_t param2 = 0;  // register 974 at that moment
};

// What the driver has told the card.
struct ProgrammedConfig {
    uint8_t baud = 0;
    uint8_t networkOption = 0;
    uint8_t settingL = 0;      // as the card holds it (installed.settingL at power-up)
    uint8_t stationCount = 0;  // 0: none since the last 0x0A
    bool watchdogSet = false;
    uint16_t watchdogMs = 0;
    bool settingsEnded = false;
    // Declarations since the last 0x0A: 0x01 input (0x42), 0x10 output (0x40).
    std::array<uint8_t, 256> modules{};
};

struct CardCounters {
    uint64_t reads = 0;
    uint64_t writes = 0;
    uint64_t commands = 0;         // codes taken
    uint64_t completed = 0;        // commands completed
    uint64_t ignoredCommands = 0;  // codes written while busy or stuck, or 0
    uint64_t unknownCommands = 0;
    uint64_t configurationReads = 0;  // 0x11
    uint64_t strayWrites = 0;         // writes to registers the driver does not write
    uint16_t lastStrayRegister = 0;
    uint64_t messagesRaised = 0;
    uint64_t messagesTaken = 0;
};

class Card {
public:
    // The log keeps this many of the latest commands (Counters().commands
    // counts them all).
    static constexpr size_t kCommandLogLimit = 4096;

    Card(uint32_t base, const CardSetup& setup, TickSource& clock);
    Card(const Card&) = delete;
    Card& operator=(const Card&) = delete;

    uint32_t Base() const { return base_; }
    // False while the fault `absent` is set: the bus then routes nothing here.
    bool Answers();

    // The bus side (r below kRegisterCount).
    uint8_t Read(uint16_t r);
    void Write(uint16_t r, uint8_t value);

    // Inspection: what a read would show now, without counting as a poll or
    // an access.
    uint8_t Peek(uint16_t r);
    uint8_t State();
    uint8_t DigitalOutput(uint8_t module);   // register 256 + module (0..127)
    uint16_t AnalogOutput(uint8_t channel);  // registers 512 + c (low) and 640 + c (high)
    std::vector<CommandRecord> Commands();
    void ClearCommands();
    ProgrammedConfig Programmed();
    InstalledConfig Installed();
    CardCounters Counters();
    size_t QueuedMessages();  // not yet raised
    bool MessageWaiting();    // raised and not taken
    bool CommandHung();       // the pending command will never be taken or never complete
    uint32_t ElapsedMs();     // since power-up, on the card's clock

    // Control, effective at once.
    void SetFaults(const CardFaults& faults);
    CardFaults Faults();
    void SetTimings(const HandshakeTimings& timings, uint32_t startMs);
    void SetInstalled(const InstalledConfig& installed);
    void SetDigitalInput(uint8_t module, const FieldInput& input);
    void SetAnalogInput(uint8_t channel, const FieldInput& input);
    void QueueMessage(const CardMessage& message);

private:
    void Update(uint32_t now);
    uint8_t RegisterValue(uint16_t r, uint32_t now, bool access);
    uint8_t InputImage(uint16_t r, uint32_t now);
    void WriteCommand(uint8_t code, uint32_t now);
    void Complete(const CommandRecord& command, uint32_t at);
    void RaiseMessage(uint32_t at);
    bool CommandStuck() const;
    CommandHandshake::Stall StallFor(uint8_t code) const;
    void Stray(uint16_t r);

    const uint32_t base_;
    TickSource& clock_;
    const uint32_t powerUp_;
    SpinLock lock_;

    CardSetup setup_;
    std::deque<CardMessage> messages_;
    std::array<uint8_t, kRegisterCount> registers_{};
    CommandHandshake handshake_;
    CommandRecord pending_;
    std::deque<CommandRecord> log_;
    ProgrammedConfig programmed_;
    uint8_t state_ = kNetworkStopped;
    uint32_t startBegan_ = 0;
    CardCounters counters_;
};

}  // namespace svpc
