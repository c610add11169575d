/*
 * Simulates an I/O card as a space of byte registers for a driver, plus inspection and control
 * calls for tests. Every call takes the spin lock, and most first run Update, which completes a
 * command whose handshake has finished and moves a starting network to running. A command is run
 * by writing its parameters and then its code. WriteCommand logs it and starts the handshake with
 * any configured stall. Complete then changes the programmed configuration, the network state or
 * the answer register, or raises a queued message into the parameter registers. The host
 * acknowledges by writing 0 to the flag.
 */
#include "card.h"

namespace svpc {

namespace {

// Served in place of kSignature while the wrongSignature fault is set.
constexpr char kWrongSignature[] = "SV-PX";

// Half-open range [first, first + kIoChannels); the sum is computed in int, so it does not wrap at
// 16 bits.
bool InArea(uint16_t r, uint16_t first) { return r >= first && r < first + kIoChannels; }

}  // namespace

// An explicit stationCount overrides the count. Otherwise a station counts as present when any bit
// of its high nibble is set, and one more is added, e.g. stations 0x10, 0x00, 0x23 answer 3.
uint8_t InstalledConfig::StationCountAnswer() const {
    if (stationCount) return *stationCount;
    uint8_t present = 0;
    for (uint8_t station : stations) {
        if ((station & 0xF0) != 0) ++present;
    }
    return static_cast<uint8_t>(present + 1);
}

// powerUp_ is the origin of every elapsed time: field inputs, message due times and ElapsedMs.
Card::Card(uint32_t base, const CardSetup& setup, TickSource& clock)
    : base_(base),
      clock_(clock),
      powerUp_(clock.NowMs()),
      setup_(setup),
      messages_(setup.messages.begin(), setup.messages.end()) {
    // The message queue lives only in messages_, so Installed and similar copies of setup_ never
    // carry it.
    setup_.messages.clear();
    handshake_.SetTimings(setup.timings);
    // QuerySettingL answers programmed_, so it starts at the installed value until SetSettingL
    // changes it.
    programmed_.settingL = setup.installed.settingL;
}

// --- Time ---

void Card::Update(uint32_t now) {
    uint32_t completedAt = 0;
    // The command completes at the time the handshake reports, which can be earlier than now, e.g.
    // for a message's due time.
    if (handshake_.Advance(now, &completedAt)) Complete(pending_, completedAt);
    // Unsigned subtraction keeps the start delay right across a wrap of the millisecond clock.
    // While networkDown is set the network stays starting.
    if (state_ == kNetworkStarting && !setup_.faults.networkDown &&
        now - startBegan_ >= setup_.startMs) {
        state_ = kNetworkRunning;
    }
}

bool Card::CommandStuck() const { return setup_.faults.commandStuck; }

CommandHandshake::Stall Card::StallFor(uint8_t code) const {
    const CardFaults& faults = setup_.faults;
    // The count before this command, because WriteCommand increments it afterwards. With
    // commandStuckAfter = 2 the first two commands run normally and the third and later are never
    // taken.
    const uint64_t before = counters_.commands;
    if (faults.commandStuckAfter && before >= *faults.commandStuckAfter) {
        return CommandHandshake::Stall::NeverTaken;
    }
    if (faults.neverReadyAfter && before >= *faults.neverReadyAfter) {
        return CommandHandshake::Stall::NeverCompleted;
    }
    // A queryTimeoutCode of 0 stalls every query; otherwise only that code stalls. The earlier
    // checks take precedence.
    if (faults.queryTimeout && IsQuery(code) &&
        (faults.queryTimeoutCode == 0 || faults.queryTimeoutCode == code)) {
        return CommandHandshake::Stall::NeverCompleted;
    }
    return CommandHandshake::Stall::None;
}

// --- Registers ---

uint8_t Card::InputImage(uint16_t r, uint32_t now) {
    // Outside the running state an input register returns its last stored value unchanged.
    if (state_ == kNetworkRunning) {
        const uint32_t elapsed = now - powerUp_;
        const auto& modules = setup_.installed.modules;
        if (InArea(r, kDigitalInputs)) {
            const uint16_t m = static_cast<uint16_t>(r - kDigitalInputs);
            // A digital input is refreshed only when the installed module at that index reports a
            // digital input type; otherwise the old byte stays.
            if (InputType(modules[m]) == static_cast<uint8_t>(ModuleType::Digital)) {
                registers_[r] = static_cast<uint8_t>(setup_.digitalInputs[m].ValueAt(elapsed, 8));
            }
        } else {
            const bool high = InArea(r, kAnalogInputHigh);
            const uint16_t c =
                static_cast<uint16_t>(r - (high ? kAnalogInputHigh : kAnalogInputLow));
            // Analog channel c is described by module entry 128 + c. Its 16-bit value is split so
            // the low register gets bits 0 to 7 and the high register bits 8 to 15.
            if (InputType(modules[128 + c]) == static_cast<uint8_t>(ModuleType::Analog)) {
                const uint32_t value = setup_.analogInputs[c].ValueAt(elapsed, 16);
                registers_[r] = static_cast<uint8_t>(high ? value >> 8 : value);
            }
        }
    }
    return registers_[r];
}

uint8_t Card::RegisterValue(uint16_t r, uint32_t now, bool access) {
    // Lookup order: input areas, station table, signature text, then the handshake and state
    // registers, and last plain storage.
    if (InArea(r, kDigitalInputs) || InArea(r, kAnalogInputLow) || InArea(r, kAnalogInputHigh)) {
        return InputImage(r, now);
    }
    if (r >= StationRegisters && r < StationRegisters + kStationCount) {
        return setup_.installed.stations[r - StationRegisters];
    }
    if (r >= SignatureRegisters && r < SignatureRegisters + kSignatureLength) {
        const char* text = setup_.faults.wrongSignature ? kWrongSignature : kSignature;
        return static_cast<uint8_t>(text[r - SignatureRegisters]);
    }
    switch (r) {
        case ReadyRegister:
            return handshake_.ReadyRegister(now, access);
        case StateRegister:
            return state_;
        case CommandRegister:
            // A stuck card reads 0xFF here whatever the handshake holds.
            return CommandStuck() ? 0xFF : handshake_.CommandRegister(now, access);
        default:
            return registers_[r];
    }
}

uint8_t Card::Read(uint16_t r) {
    SpinGuard guard(lock_);
    const uint32_t now = clock_.NowMs();
    Update(now);
    ++counters_.reads;
    // Any address is folded into the register space with a modulo, so out-of-range addresses alias
    // lower registers.
    return RegisterValue(static_cast<uint16_t>(r % kRegisterCount), now, true);
}

void Card::Stray(uint16_t r) {
    ++counters_.strayWrites;
    counters_.lastStrayRegister = r;
}

void Card::Write(uint16_t r, uint8_t value) {
    SpinGuard guard(lock_);
    const uint32_t now = clock_.NowMs();
    Update(now);
    ++counters_.writes;
    r = static_cast<uint16_t>(r % kRegisterCount);
    // Outputs and the two command parameters are plain storage. Every other register not handled
    // below counts as a stray write.
    if (InArea(r, kDigitalOutputs) || InArea(r, kAnalogOutputLow) || InArea(r, kAnalogOutputHigh) ||
        r == CommandParam1 || r == CommandParam2) {
        registers_[r] = value;
        return;
    }
    switch (r) {
        case MessageFlagRegister:
            // Only writing 0 acknowledges the message flag; messagesTaken grows only when a flag
            // was actually set.
            if (value != 0) return Stray(r);
            if (registers_[r] != 0) ++counters_.messagesTaken;
            registers_[r] = 0;
            return;
        case StatusRegister:
            if (value != 0) return Stray(r);
            registers_[r] = 0;
            return;
        case CommandRegister:
            WriteCommand(value, now);
            return;
        default:
            Stray(r);
    }
}

// --- Commands ---

void Card::WriteCommand(uint8_t code, uint32_t now) {
    // A zero code, a stuck card or a handshake still busy ignores the write without logging it.
    if (code == 0 || CommandStuck() || !handshake_.Idle()) {
        ++counters_.ignoredCommands;
        return;
    }
    // The parameters are latched when the code is written, so they must be written before the
    // code.
    pending_ = {now, code, registers_[CommandParam1], registers_[CommandParam2]};
    log_.push_back(pending_);
    // The log keeps only the newest kCommandLogLimit commands.
    if (log_.size() > kCommandLogLimit) log_.pop_front();
    const CommandHandshake::Stall stall = StallFor(code);
    ++counters_.commands;
    handshake_.Begin(code, now, stall);
    Update(now);  // a card without delays completes at once
}

void Card::RaiseMessage(uint32_t at) {
    // Only one message is outstanding at a time. The front message is raised only once its atMs
    // since power-up has passed; otherwise it waits for a later refresh.
    if (registers_[MessageFlagRegister] != 0 || messages_.empty()) return;
    const CardMessage& message = messages_.front();
    if (at - powerUp_ < message.atMs) return;
    registers_[Parameter0Register] = message.parameters[0];
    registers_[Parameter1Register] = message.parameters[1];
    registers_[Parameter2Register] = message.parameters[2];
    registers_[Parameter3Register] = message.parameters[3];
    registers_[StatusRegister] = message.status;
    // The flag is set after the parameters and status, so a reader that sees it finds them filled.
    registers_[MessageFlagRegister] = 1;
    messages_.pop_front();
    ++counters_.messagesRaised;
}

void Card::Complete(const CommandRecord& command, uint32_t at) {
    ++counters_.completed;
    const uint8_t p1 = command.param1;
    const InstalledConfig& installed = setup_.installed;
    uint8_t& answer = registers_[AnswerRegister];
    switch (command.code) {
        case kRefreshState:
            RaiseMessage(at);
            break;
        case kSetWatchdog:
            programmed_.watchdogSet = true;
            // Little-endian pair, e.g. param1 0xE8 and param2 0x03 give 1000 ms.
            programmed_.watchdogMs = static_cast<uint16_t>(p1 | command.param2 << 8);
            break;
        case kStartNetwork: {
            bool anyModule = false;
            for (uint8_t declared : programmed_.modules) anyModule = anyModule || declared != 0;
            // Starting needs a programmed station count, at least one declared module and ended
            // settings; otherwise the network is refused.
            if (programmed_.stationCount != 0 && anyModule && programmed_.settingsEnded) {
                state_ = kNetworkStarting;
                startBegan_ = at;
            } else {
                state_ = kNetworkRefused;
            }
            break;
        }
        case kStopNetwork:
            state_ = kNetworkStopped;
            // Stopping clears what StartNetwork checks, so a restart must declare everything
            // again.
            programmed_.stationCount = 0;
            programmed_.modules.fill(0);
            programmed_.settingsEnded = false;
            break;
        case kBeginConfigurationRead:
            ++counters_.configurationReads;
            break;
        case kDeclareOutputModule:
            // Output and input declarations set separate bits, so one module can carry both.
            programmed_.modules[p1] |= 0x10;
            break;
        case kQueryOutputModule:
            // Queries answer from the installed configuration, not from what was programmed,
            // except QuerySettingL.
            answer = OutputType(installed.modules[p1]);
            break;
        case kDeclareInputModule:
            programmed_.modules[p1] |= 0x01;
            break;
        case kQueryInputModule:
            answer = InputType(installed.modules[p1]);
            break;
        case kSetBaud:
            programmed_.baud = p1;
            break;
        case kQueryBaud:
            answer = installed.baud;
            break;
        case kSetNetworkOption:
            programmed_.networkOption = p1;
            break;
        case kQueryNetworkOption:
            answer = installed.networkOption;
            break;
        case kSetSettingL:
            programmed_.settingL = p1;
            break;
        case kQuerySettingL:
            answer = programmed_.settingL;
            break;
        case kSetStationCount:
            programmed_.stationCount = p1;
            break;
        case kQueryStationCount:
            answer = installed.StationCountAnswer();
            break;
        case kEndSettings:
            programmed_.settingsEnded = true;
            break;
        default:
            ++counters_.unknownCommands;
            break;
    }
}

// --- Inspection and control ---

bool Card::Answers() {
    SpinGuard guard(lock_);
    return !setup_.faults.absent;
}

uint8_t Card::Peek(uint16_t r) {
    SpinGuard guard(lock_);
    const uint32_t now = clock_.NowMs();
    Update(now);
    // Peek differs from Read only in counting nothing and passing access as false to the
    // handshake.
    return RegisterValue(static_cast<uint16_t>(r % kRegisterCount), now, false);
}

uint8_t Card::State() {
    SpinGuard guard(lock_);
    Update(clock_.NowMs());
    return state_;
}

uint8_t Card::DigitalOutput(uint8_t module) {
    SpinGuard guard(lock_);
    return registers_[kDigitalOutputs + module % kIoChannels];
}

uint16_t Card::AnalogOutput(uint8_t channel) {
    SpinGuard guard(lock_);
    const uint16_t c = channel % kIoChannels;
    // The low and high output registers of a channel combine into one 16-bit value.
    return static_cast<uint16_t>(registers_[kAnalogOutputLow + c] |
                                 registers_[kAnalogOutputHigh + c] << 8);
}

std::vector<CommandRecord> Card::Commands() {
    SpinGuard guard(lock_);
    return {log_.begin(), log_.end()};
}

void Card::ClearCommands() {
    SpinGuard guard(lock_);
    log_.clear();
}

ProgrammedConfig Card::Programmed() {
    SpinGuard guard(lock_);
    Update(clock_.NowMs());
    return programmed_;
}

InstalledConfig Card::Installed() {
    SpinGuard guard(lock_);
    return setup_.installed;
}

CardCounters Card::Counters() {
    SpinGuard guard(lock_);
    Update(clock_.NowMs());
    return counters_;
}

size_t Card::QueuedMessages() {
    SpinGuard guard(lock_);
    return messages_.size();
}

bool Card::MessageWaiting() {
    SpinGuard guard(lock_);
    return registers_[MessageFlagRegister] != 0;
}

bool Card::CommandHung() {
    SpinGuard guard(lock_);
    Update(clock_.NowMs());
    return handshake_.Hung();
}

uint32_t Card::ElapsedMs() {
    SpinGuard guard(lock_);
    return clock_.NowMs() - powerUp_;
}

void Card::SetFaults(const CardFaults& faults) {
    SpinGuard guard(lock_);
    setup_.faults = faults;
}

CardFaults Card::Faults() {
    SpinGuard guard(lock_);
    return setup_.faults;
}

void Card::SetTimings(const HandshakeTimings& timings, uint32_t startMs) {
    SpinGuard guard(lock_);
    setup_.timings = timings;
    setup_.startMs = startMs;
    // New timings take effect at once in the handshake. startMs applies to a starting network at
    // its next Update.
    handshake_.SetTimings(timings);
}

void Card::SetInstalled(const InstalledConfig& installed) {
    SpinGuard guard(lock_);
    // Changes query answers, the input areas and station registers, but not programmed_.
    setup_.installed = installed;
}

void Card::SetDigitalInput(uint8_t module, const FieldInput& input) {
    SpinGuard guard(lock_);
    setup_.digitalInputs[module % kIoChannels] = input;
}

void Card::SetAnalogInput(uint8_t channel, const FieldInput& input) {
    SpinGuard guard(lock_);
    setup_.analogInputs[channel % kIoChannels] = input;
}

void Card::QueueMessage(const CardMessage& message) {
    SpinGuard guard(lock_);
    // A queued message is raised only by a later RefreshState command, once its time has come.
    messages_.push_back(message);
}

}  // namespace svpc
