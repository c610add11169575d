/*
 * Drives the card through handshake commands. StartSequence repeats StartPass until the network
 * reports running, ReadConfiguration queries the installed settings into a record, and FindCard
 * scans base addresses for the n-th card with the signature. StartRun chains these for a PLC
 * start, compares the installed tables with the instance, writes the status words and checks the
 * settings. CaptureConfiguration works on a copy and changes the instance only after a Yes.
 */
#include "network_start.h"

#include <cstring>

#include "card_access.h"
#include "check_settings.h"
#include "driver_messages.h"
#include "platform/clock.h"
#include "platform/cursor.h"
#include "platform/messages.h"
#include "status_words.h"

namespace sorvik {
namespace {

constexpr uint8_t kSettingLValue = 31;
// Candidate base addresses run from 0x200 to 0x3F0 in steps of 16, 32 places in all.
constexpr int32_t kFirstCandidate = 0x200;
constexpr int32_t kCandidatesEnd = 0x400;
constexpr int32_t kCandidateStep = 16;
// Masks on a confmodule byte: the output type sits in the high nibble and the input type in the
// low one, as ReadConfiguration packs them.
constexpr uint8_t kDeclaredOutput = 0x30;
constexpr uint8_t kDeclaredInput = 0x03;

uint8_t LowByte(int32_t value) { return static_cast<uint8_t>(value & 0xFF); }

// One pass of the sequence: -1 on a handshake time-out, else the state read
// last.
int32_t StartPass(const SvpcCard& card, const SorvikInstance& record) {
    // A handshake time-out ends the pass at once with -1. The settings go before kEndSettings and
    // the module declarations after it.
    if (card.SendCommand(false, kStopNetwork) != 0 ||
        card.SendCommand(false, kSetSettingL, kSettingLValue) != 0 ||
        card.SendCommand(false, kSetBaud, LowByte(record.baud)) != 0 ||
        card.SendCommand(false, kSetNetworkOption, LowByte(record.networkOption)) != 0 ||
        card.SendCommand(false, kSetStationCount, LowByte(record.nbstation)) != 0) {
        return -1;
    }
    if (record.usewd != 0 &&
        card.SendCommand(false, kSetWatchdog, LowByte(record.wd), LowByte(record.wd >> 8)) != 0) {
        return -1;
    }
    if (card.SendCommand(false, kEndSettings) != 0) return -1;
    for (uint32_t m = 0; m < kModuleAddresses; ++m) {
        const uint8_t module = record.confmodule[m];
        const auto address = static_cast<uint8_t>(m);
        // A module byte of 0x12 declares both an output and an input at its address; 0x20 declares
        // only an output.
        if ((module & kDeclaredOutput) != 0 &&
            card.SendCommand(false, kDeclareOutputModule, address) != 0) {
            return -1;
        }
        if ((module & kDeclaredInput) != 0 &&
            card.SendCommand(false, kDeclareInputModule, address) != 0) {
            return -1;
        }
    }
    if (card.SendCommand(false, kStartNetwork) != 0) return -1;
    const uint32_t began = platform::TickCount();
    uint8_t state = 0;
    do {
        // Each read follows a 500 ms sleep, so a pass makes about four reads within its 2000 ms.
        // The unsigned tick difference stays correct across a wrap of the counter.
        platform::SleepMs(kStateSleepMs);
        state = card.ReadState();
    } while (state != kNetworkRunning && platform::TickCount() - began < kStatePollMs);
    return state;
}

// Sends a query and waits for its answer; false on a time-out.
bool Query(const SvpcCard& card, uint8_t code, uint8_t* answer) {
    if (card.SendCommand(true, code) != 0) return false;
    *answer = card.ReadAnswer();
    return true;
}

bool Query(const SvpcCard& card, uint8_t code, uint8_t p1, uint8_t* answer) {
    if (card.SendCommand(true, code, p1) != 0) return false;
    *answer = card.ReadAnswer();
    return true;
}

// The state and the waiting message, as Start leaves them in the status words.
void RecordStatus(const SorvikInstance& instance) {
    const SvpcCard card(instance.adr);
    WriteStatusWord(instance, kStateWord, card.ReadState());
    CardMessage message{};
    const uint8_t status = card.ReadMessage(message);
    WriteStatusWord(instance, kMessageStatusWord, status);
    // The message words are written only when the card reports a message waiting.
    if (status != 0) WriteMessageWords(instance, message);
}

}  // namespace

int32_t StartSequence(const SorvikInstance& record) {
    const SvpcCard card(record.adr);
    if (!card.CheckSignature()) return -1;
    int32_t state = 0;
    for (int pass = 0; pass < kSequencePasses; ++pass) {
        state = StartPass(card, record);
        // A time-out or a running network ends the passes early; otherwise the state from the
        // fourth pass is returned.
        if (state < 0 || state == kNetworkRunning) return state;
    }
    return state;
}

int32_t ReadConfiguration(SorvikInstance& record) {
    const SvpcCard card(record.adr);
    // A card that is not running is first started with the record's own settings; any start result
    // other than 1 fails the read.
    if (card.ReadState() != kNetworkRunning && StartSequence(record) != 1) return 1;
    if (card.SendCommand(false, kBeginConfigurationRead) != 0) return 1;
    uint8_t answer = 0;
    if (!Query(card, kQueryStationCount, &answer)) return 1;
    record.nbstation = answer;
    if (!Query(card, kQueryBaud, &answer)) return 1;
    record.baud = answer;
    if (!Query(card, kQueryNetworkOption, &answer)) return 1;
    record.networkOption = answer;
    for (uint32_t i = 0; i < kStationEntries; ++i) {
        // Only the high nibble of each station register is kept.
        record.confstation[i] = card.ReadRegister(kStationRegisters + i) & 0xF0;
    }
    if (!Query(card, kQuerySettingL, &answer)) return 1;
    // The last entry is then replaced by the card's answer to kQuerySettingL.
    record.confstation[kStationEntries - 1] = answer;
    for (uint32_t m = 0; m < kModuleAddresses; ++m) {
        uint8_t input = 0;
        uint8_t output = 0;
        const auto address = static_cast<uint8_t>(m);
        if (!Query(card, kQueryInputType, address, &input)) return 1;
        if (!Query(card, kQueryOutputType, address, &output)) return 1;
        // Input type in the low nibble and output type times 16 above it: input 2 and output 1
        // give 0x12.
        record.confmodule[m] = static_cast<uint8_t>(input + 16 * output);
    }
    return 0;
}

int32_t FindCard(uint32_t n) {
    // Counting starts at -1 so the first card found is card 0. The 64 bits keep the comparison
    // with any uint32_t n exact.
    int64_t count = -1;
    bool found = false;
    int32_t address = kFirstCandidate;
    do {
        if (SvpcCard(address).CheckSignature()) {
            ++count;
            found = true;
        }
        address += kCandidateStep;
    } while (address < kCandidatesEnd && count != int64_t{n});
    // For n = 0 with a card at 0x200: count becomes 0, the loop ends with address 0x210, and 0x200
    // is returned. 0 is not a candidate, so it can only mean not found.
    return found && count == int64_t{n} ? address - kCandidateStep : 0;
}

int32_t StartRun(framework::DriverInstance* handle) {
    SorvikInstance& instance = Record(handle);
    instance.active = 0;
    // The first run is always followed by at least one more.
    int32_t r = StartSequence(instance);
    for (int run = 1; run < kStartSequenceRuns; ++run) {
        r = StartSequence(instance);
        if (r == 1) break;
    }
    if (r == 1) {
        // The installed configuration is read into a copy so the instance's own tables stay
        // available for the comparison.
        SorvikInstance installed = instance;
        if (ReadConfiguration(installed) != 0) return -1;
        instance.active = 1;
        // A Yes to either question leaves the instance inactive.
        if (std::memcmp(installed.confmodule, instance.confmodule, kModuleAddresses) != 0 &&
            AskStartQuestion(kModulesDifferQuestion)) {
            instance.active = 0;
        }
        // The 32nd entry (the card's answer to 0x4D) is not compared.
        if (std::memcmp(installed.confstation, instance.confstation, kComparedStations) != 0 &&
            AskStartQuestion(kStationsDifferQuestion)) {
            instance.active = 0;
        }
    }
    // The status words are written whether or not the network came up, but not when the
    // configuration read failed.
    RecordStatus(instance);
    OwnerWindow active(platform::ActiveWindow());
    if (r != 1) {
        instance.active = 0;
        ShowText(active, kNoCardText, platform::MessageIcon::Error);
        return -2;
    }
    // If the settings check fails, the instance is also left inactive and Start returns -2.
    if (!CheckSettings(active, instance)) instance.active = 0;
    return instance.active == 1 ? 0 : -2;
}

int32_t StopRun(framework::DriverInstance* handle) {
    const SorvikInstance& instance = Record(handle);
    // Only an active instance stops the network; a handshake time-out here is ignored.
    if (instance.active == 1) (void)SvpcCard(instance.adr).SendCommand(false, kStopNetwork);
    return 0;
}

bool CaptureConfiguration(MessageOwner& owner, SorvikInstance& instance, uint32_t cardIndex) {
    // All reading goes into scratch, so a failure or a No leaves the instance unchanged.
    SorvikInstance scratch = instance;
    const int32_t address = FindCard(cardIndex);
    scratch.adr = address;
    if (address == 0) {
        ShowText(owner, kNoCardText, platform::MessageIcon::Error);
        return false;
    }
    int32_t failed = 0;
    {
        // The wait cursor lasts only for the read and is gone before any message box appears.
        const platform::WaitCursor wait;
        failed = ReadConfiguration(scratch);
    }
    if (failed != 0) {
        ShowCaptureFailed(owner, address);
        return false;
    }
    if (ShowText(owner, kCaptureQuestion, platform::MessageIcon::Question,
                 platform::MessageButtons::YesNo) != platform::MessageAnswer::Yes) {
        return false;
    }
    // Only the network fields are copied; the watchdog and host variable settings stay as they
    // were.
    std::memcpy(instance.confmodule, scratch.confmodule, kModuleAddresses);
    std::memcpy(instance.confstation, scratch.confstation, kStationEntries);
    instance.adr = address;
    instance.baud = scratch.baud;
    instance.nbstation = scratch.nbstation;
    instance.networkOption = scratch.networkOption;
    return true;
}

}  // namespace sorvik
