// The byte-exact interface between a host run-time and a driver library.
//
// Everything here crosses the library boundary: the one export, the command
// codes, the host's context record and slot record, and the host's call-backs.
// On the 32-bit Windows target these layouts are fixed byte for byte and the
// offsets are asserted below; on 64-bit builds the same declarations simply
// carry pointer-width pointers (host and drivers share this header).
#pragma once

#include <cstddef>
#include <cstdint>

#if defined(_WIN32)
#define TV_CDECL __cdecl
#define TV_EXPORT extern "C" __declspec(dllexport)
#else
#define TV_CDECL
#define TV_EXPORT extern "C" __attribute__((visibility("default")))
#endif

namespace framework {

// A driver's instance record: an opaque run of bytes owned by the driver.
struct DriverInstance;

enum DriverCommand : uint32_t {
    Start = 0,
    Stop = 1,
    ClearOutputs = 2,
    ReadInputs = 3,
    WriteOutputs = 4,
    Reserved5 = 5,
    Reserved6 = 6,
    CreateDefault = 0xFFFB,
    SaveParameters = 0xFFFC,
    Configure = 0xFFFD,
    CreateAndLoad = 0xFFFE,
    Close = 0xFFFF,
};

// Host call-backs. Only the low byte of a value argument is meaningful.
using SetBitFn = int32_t(TV_CDECL*)(uint32_t index, uint32_t value);
using SetBits8Fn = uint32_t(TV_CDECL*)(uint32_t index, uint32_t byte);
using GetBitFn = int32_t(TV_CDECL*)(uint32_t index, uint8_t* out);
using GetBits8Fn = uint32_t(TV_CDECL*)(uint32_t index, uint8_t* out);
// Four 32-bit arguments on the 32-bit target; pointer width elsewhere so that
// addresses pass unchanged.
using HostServiceFn = int32_t(TV_CDECL*)(uint32_t code, uintptr_t a, uintptr_t b, uintptr_t c);
// What HostService code 6 calls: a driver function taking one instance.
using InstanceServiceFn = int32_t(TV_CDECL*)(DriverInstance* instance);

enum HostServiceCode : uint32_t {
    ReadCardByte = 0,
    WriteCardByte = 1,
    ReadCardBlock = 2,
    WriteCardBlock = 3,
    RunInstanceFunction = 6,
};

// Variable kinds as numbered by tableSizes.
enum VariableKind : uint32_t {
    InputBits = 0,
    OutputBits = 1,
    Words = 4,
};

#pragma pack(push, 1)
struct HostContext {
    uint32_t inputBase;   // host bit index of input 0
    uint32_t outputBase;  // host bit index of output 0
    uint8_t hostArea8[12];
    uint16_t* words;  // word table, indexed by word number
    uint8_t hostArea24[12];
    uint16_t tableSizes[8];  // number of variables of each kind 0..7
    SetBitFn setBit;
    SetBits8Fn setBits8;
    GetBitFn getBit;
    GetBits8Fn getBits8;
    uint8_t hostArea68[4];
    HostServiceFn HostService;
    uint8_t hostArea76[5];
    uint8_t runState;  // 0 stopped, 2 running
    uint32_t online;   // 0: range checks accept everything
};

struct DriverSlot {
    uint8_t hostArea[260];  // the host's; never read or written by a driver
    uint32_t tableIndex;    // position of this use's instance in the table
};
#pragma pack(pop)

inline constexpr uint8_t kRunStateStopped = 0;
inline constexpr uint8_t kRunStateRunning = 2;

#if defined(_WIN32) && !defined(_WIN64)
static_assert(offsetof(HostContext, inputBase) == 0);
static_assert(offsetof(HostContext, outputBase) == 4);
static_assert(offsetof(HostContext, words) == 20);
static_assert(offsetof(HostContext, tableSizes) == 36);
static_assert(offsetof(HostContext, setBit) == 52);
static_assert(offsetof(HostContext, setBits8) == 56);
static_assert(offsetof(HostContext, getBit) == 60);
static_assert(offsetof(HostContext, getBits8) == 64);
static_assert(offsetof(HostContext, HostService) == 72);
static_assert(offsetof(HostContext, runState) == 81);
static_assert(offsetof(HostContext, online) == 82);
static_assert(sizeof(HostContext) == 86);
static_assert(offsetof(DriverSlot, tableIndex) == 260);
static_assert(sizeof(DriverSlot) == 264);
#endif

}  // namespace framework

// The one export of every driver library.
using DriverEntryFn = int32_t(TV_CDECL*)(uint32_t instanceNumber, uint32_t command,
                                         framework::HostContext* context,
                                         framework::DriverSlot* slot, const char* parameterFile);
