// Constants of testdrv, the recording test driver. The contract (what every
// handler records and when it fails) is at the top of testdrv.cpp; hosts may
// include this header for the numbers.
#pragma once

#include <cstdint>

#include "framework/driver.h"

namespace testdrv {

inline constexpr uint16_t kRecordSize = 24;
inline constexpr uint16_t kNumberOffset = 4;
inline constexpr uint16_t kCapacity = 3;
inline constexpr const char* kHelpFile = "TESTDRV.HLP";

// Record bytes (little-endian u32 fields).
inline constexpr uint32_t kTagOffset = 0;      // instance number the record was created with
inline constexpr uint32_t kCallsOffset = 8;    // handler calls this record has seen
inline constexpr uint32_t kFillerOffset = 12;  // 12 bytes, 0xAA after a failed create
inline constexpr uint8_t kFailedCreateFill = 0xAA;

// Handler ids: word kWordHandler, and the result of the handler on success.
enum HandlerId : uint16_t {
    kStartRun = 1,
    kStopRun = 2,
    kClearOutputs = 3,
    kPreRead = 4,
    kReadInputs = 5,
    kWriteOutputs = 6,
    kReserved5 = 7,
    kReserved6 = 8,
    kCreateDefault = 9,
    kCreateAndLoad = 10,
    kSaveParameters = 11,
    kCloseInstance = 12,
    kShowSheet = 13,
};

// Host words that the handlers write (each only when it exists).
enum Word : uint32_t {
    kWordHandler = 0,        // id of the handler that ran last
    kWordNumberLow = 1,      // instance number found at numberOffset, bits 0..15
    kWordNumberHigh = 2,     // bits 16..31
    kWordZeroed = 3,         // create handlers: 1 = record zero apart from the number; else 0xFFFF
    kWordPosition = 4,       // position of the record in the table
    kWordLiveCount = 5,      // liveCount while the handler runs
    kWordTag = 6,            // low 16 bits of the record's tag
    kWordCalls = 7,          // handler calls since load, wraps at 65536
    kWordLoadResult = 8,     // createAndLoad: ReadInt result (0, 1, 0xFFFF for -1)
    kWordLoadValue = 9,      // createAndLoad: the value, low 16 bits (default 0)
    kWordServiceProbe = 10,  // 0x5EC6 once the HostService code 6 probe ran
    kWordOutputByte = 11,    // writeOutputs: outputs 0..7 as read and copied to inputs 0..7
    kWordSheetCheck = 12,    // showSheet: 1 when the SheetContext was right, else 0
    kWordCount = 13,         // words used
};

inline constexpr uint32_t kFailCreateNumber = 99;   // both create handlers return -1
inline constexpr uint32_t kFailPreReadNumber = 98;  // preRead returns -1
inline constexpr uint32_t kFailCloseNumber = 97;    // closeInstance returns -1
inline constexpr uint16_t kServiceProbeMark = 0x5EC6;
inline constexpr int32_t kServiceProbeResult = 1234;
inline constexpr const char* kLoadKeyPrefix = "testdrv_pc32_value_";
inline constexpr const char* kSaveKeyPrefix = "testdrv_pc32_saved_";

// In-process tests only: replaces the default showSheet behaviour (nullptr
// restores it).
using ShowSheetHook = int32_t (*)(framework::WindowHandle parent, framework::SheetContext* sheet,
                                  uint32_t instanceNumber);
void SetShowSheetHook(ShowSheetHook hook);

// Reads a u32 field of a record.
uint32_t RecordField(const framework::DriverInstance* instance, uint32_t offset);

}  // namespace testdrv
