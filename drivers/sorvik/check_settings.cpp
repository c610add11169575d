/*
 * Checks an instance's settings in two stages. First it checks three scalar settings, each reset
 * to its default in place with an information box and an optional page refresh. Then it
 * range-checks five blocks of host variables, whose sizes come from the module table. Each result
 * is folded in as `Fits(...) && passed`, so Fits always runs and every failing check shows its own
 * box.
 */
#include "check_settings.h"

#include "driver_messages.h"
#include "framework/range_check.h"

namespace sorvik {
namespace {

constexpr int32_t kMaxStations = 32;
constexpr int32_t kLowestAddress = 0x200;
constexpr int32_t kHighestAddress = 0x400;
constexpr int32_t kShortestWatchdogMs = 100;
constexpr int32_t kLongestWatchdogMs = 1200;
constexpr uint32_t kStatusWords = 6;
constexpr uint32_t kFirstAnalogAddress = 128;

using platform::MessageIcon;

// The refresh is optional: a null function pointer means the page is not redrawn.
void Corrected(const PageRefresh& refresh) {
    if (refresh.refresh != nullptr) refresh.refresh(refresh.page);
}

// A range check that failed shows its text with the warning icon.
bool Fits(MessageOwner& owner, uint16_t first, uint32_t count, framework::VariableKind kind,
          TextId text) {
    // Only a RangeCheck result of 1 counts as in range; any other value shows the warning.
    if (framework::RangeCheck(first, count, kind) == 1) return true;
    ShowText(owner, text, MessageIcon::Warning);
    return false;
}

}  // namespace

ModuleVariables CountModuleVariables(const SorvikInstance& instance) {
    ModuleVariables v;
    for (uint32_t m = 0; m < kModuleAddresses; ++m) {
        const uint8_t module = instance.confmodule[m];
        // Below address 128 each digital module takes 8 bits; for example, two digital input
        // modules need 16 input bits.
        if (m < kFirstAnalogAddress) {
            if (InputType(module) == kDigitalModule) v.digitalInputs += 8;
            if (OutputType(module) == kDigitalModule) v.digitalOutputs += 8;
        } else {
            // From address 128 on, each analog address counts as one word.
            if (InputType(module) == kAnalogModule) ++v.analogInputs;
            if (OutputType(module) == kAnalogModule) ++v.analogOutputs;
        }
    }
    return v;
}

bool CheckSettings(MessageOwner& owner, SorvikInstance& instance, const PageRefresh& refresh) {
    bool passed = true;
    // Only the upper bound is tested here, so 33 stations is corrected but 32 passes.
    if (instance.nbstation > kMaxStations) {
        ShowText(owner, kStationCountText, MessageIcon::Information);
        instance.nbstation = kDefaultStations;
        Corrected(refresh);
        passed = false;
    }
    // Both bounds are inclusive: 0x200 and 0x400 pass, while 0x1FF or 0x401 is reset to the
    // default.
    if (instance.adr < kLowestAddress || instance.adr > kHighestAddress) {
        ShowText(owner, kCardAddressText, MessageIcon::Information);
        instance.adr = kDefaultAddress;
        Corrected(refresh);
        passed = false;
    }
    // Tested whether or not the watchdog is used.
    if (instance.wd < kShortestWatchdogMs || instance.wd > kLongestWatchdogMs) {
        ShowText(owner, kWatchdogText, MessageIcon::Information);
        instance.wd = kDefaultWatchdogMs;
        Corrected(refresh);
        passed = false;
    }
    // Fits comes before && so it runs even when passed is already false; swapping the operands
    // would skip the later checks and their messages.
    passed = Fits(owner, instance.worderr, kStatusWords, framework::Words, kWordOutOfRangeText) &&
             passed;
    const ModuleVariables needed = CountModuleVariables(instance);
    passed = Fits(owner, instance.boolinp, needed.digitalInputs, framework::InputBits,
                  kInputOutOfRangeText) &&
             passed;
    passed = Fits(owner, instance.boolout, needed.digitalOutputs, framework::OutputBits,
                  kOutputOutOfRangeText) &&
             passed;
    passed =
        Fits(owner, instance.wordinp, needed.analogInputs, framework::Words, kWordOutOfRangeText) &&
        passed;
    passed = Fits(owner, instance.wordout, needed.analogOutputs, framework::Words,
                  kWordOutOfRangeText) &&
             passed;
    return passed;
}

}  // namespace sorvik
