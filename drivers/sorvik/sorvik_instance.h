// The record of one use of the SV-PC remote-I/O driver: the card's and the
// network's settings, the programmed station and module tables, and the
// little run-time state the cycle keeps.
#pragma once

#include <cstddef>
#include <cstdint>

#include "framework/driver.h"

namespace sorvik {

inline constexpr size_t kStationEntries = 32;  // entry 31: the card's answer to 0x4D
inline constexpr size_t kComparedStations = 31;
inline constexpr size_t kModuleAddresses = 256;
inline constexpr size_t kAnalogChannels = 128;

#pragma pack(push, 1)
struct SorvikInstance {
    uint8_t unused0[4];
    uint32_t instanceNumber;  // written by the framework before every handler
    int32_t usewd;            // the card's watchdog is switched on at start-up
    int32_t wd;               // watchdog time, ms (100 to 1200)
    int32_t baud;             // network speed code (0 to 15)
    int32_t adr;              // card base address in the I/O space ($200 to $400)
    int32_t nbstation;        // stations on the network (at most 32)
    int32_t networkOption;    // set by a configuration capture only; never stored
    uint16_t boolinp;         // first host input bit of the digital input modules
    uint16_t boolout;         // first host output bit of the digital output modules
    uint16_t wordinp;         // first host word of the analog input channels
    uint16_t wordout;         // first host word of the analog output channels
    uint16_t worderr;         // first of the six status words
    uint8_t confstation[kStationEntries];
    // Per module address: input ModuleType in bits 0-3, output in bits 4-7.
    uint8_t confmodule[kModuleAddresses];
    uint16_t lastAnalogInput[kAnalogChannels];  // previous raw value of each input channel
    int32_t active;                             // started: the cycle exchanges
    int32_t moduleIndex;  // the module dialog's address (its working copy only)
};
#pragma pack(pop)

inline constexpr uint16_t kRecordSize = sizeof(SorvikInstance);
inline constexpr uint16_t kNumberOffset = offsetof(SorvikInstance, instanceNumber);
inline constexpr uint16_t kCapacity = 10;

static_assert(kRecordSize == 594);
static_assert(kNumberOffset == 4);
#if defined(_WIN32) && !defined(_WIN64)
static_assert(offsetof(SorvikInstance, usewd) == 8);
static_assert(offsetof(SorvikInstance, wd) == 12);
static_assert(offsetof(SorvikInstance, baud) == 16);
static_assert(offsetof(SorvikInstance, adr) == 20);
static_assert(offsetof(SorvikInstance, nbstation) == 24);
static_assert(offsetof(SorvikInstance, networkOption) == 28);
static_assert(offsetof(SorvikInstance, boolinp) == 32);
static_assert(offsetof(SorvikInstance, boolout) == 34);
static_assert(offsetof(SorvikInstance, wordinp) == 36);
static_assert(offsetof(SorvikInstance, wordout) == 38);
static_assert(offsetof(SorvikInstance, worderr) == 40);
static_assert(offsetof(SorvikInstance, confstation) == 42);
static_assert(offsetof(SorvikInstance, confmodule) == 74);
static_assert(offsetof(SorvikInstance, lastAnalogInput) == 330);
static_assert(offsetof(SorvikInstance, active) == 586);
static_assert(offsetof(SorvikInstance, moduleIndex) == 590);
#endif

// Module types, per side of a module address.
enum ModuleType : uint8_t { kNoModule = 0, kDigitalModule = 1, kAnalogModule = 2 };

inline uint8_t InputType(uint8_t module) { return module & 0x0F; }
inline uint8_t OutputType(uint8_t module) { return static_cast<uint8_t>(module >> 4); }

// Defaults of a new use.
inline constexpr int32_t kDefaultWatchdogMs = 500;
inline constexpr int32_t kDefaultBaud = 3;
inline constexpr int32_t kDefaultAddress = 0x300;
inline constexpr int32_t kDefaultStations = 2;
inline constexpr uint16_t kDefaultFirstAnalogWord = 210;
inline constexpr uint16_t kDefaultStatusWord = 200;

inline SorvikInstance& Record(framework::DriverInstance* instance) {
    return framework::RecordOf<SorvikInstance>(instance);
}
inline framework::DriverInstance* AsInstance(SorvikInstance& record) {
    return reinterpret_cast<framework::DriverInstance*>(&record);
}

}  // namespace sorvik
