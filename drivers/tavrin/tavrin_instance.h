// The record of one use of the Modbus master, and its three lists.
#pragma once

#include <cstddef>
#include <cstdint>

#include "framework/driver.h"

namespace tavrin {

// Where the exchange step last looked in a list: kept in the list's head entry
// (see CursorAt in entry_lists.h), so that it travels with the list wherever
// the record that holds the list is moved or copied.
template <class Entry>
struct ListCursor {
    int32_t position;  // the position of entry
    Entry* entry;      // nullptr: nothing remembered
};

// One periodic request: a read (function 3 or 4) or a write (function 16).
struct RequestEntry {
    uint8_t numescl;     // slave number
    uint8_t numfonc;     // function code; only 3, 4 and 16 are ever sent
    int32_t varexe;      // first PLC variable
    int32_t varescl;     // first register address in the slave (low 16 bits sent)
    int32_t nbvar;       // number of PLC variables (bits or words)
    int32_t typevarexe;  // 0 input bits, 1 output bits, 4 words
    uint32_t lastSent;   // tick of the last sending; 0 in a new entry
    int32_t periode;     // minimum time between two sendings, ms
    int32_t timeout;     // reply time-out, ms
    RequestEntry* previous;
    RequestEntry* next;
    ListCursor<RequestEntry> cursor;  // meaningful in the head entry only
};

inline constexpr size_t kFrameTextSize = 200;  // at most 199 characters + terminator

// One watch-dog or initialisation frame, typed by the user as hexadecimal text.
struct FrameEntry {
    uint8_t escl;       // slave number
    uint8_t fonc;       // function code
    uint32_t lastSent;  // tick of the last sending
    int32_t periode;    // watch-dogs only; initialisation frames leave it 0
    int32_t timeout;    // reply time-out, ms
    char trame[kFrameTextSize];
    FrameEntry* previous;
    FrameEntry* next;
    ListCursor<FrameEntry> cursor;  // meaningful in the head entry only
};

inline constexpr size_t kReplyBufferSize = 100;

#pragma pack(push, 1)
struct TavrinInstance {
    uint32_t hostWord;  // instance number, written by the framework
    int32_t port;
    int32_t speed;
    char parity;
    int32_t format;
    int32_t stop;
    int32_t initIndex;
    int32_t watchdogIndex;
    int32_t requestIndex;
    int32_t currentTimeout;
    FrameEntry* initFrames;
    FrameEntry* watchdogs;
    RequestEntry* requests;
    uint32_t sendTick;
    int32_t expectedLength;
    uint8_t replyBuffer[kReplyBufferSize];
    int32_t receivedLength;
    int32_t errorFrame;
    int32_t phase;
    int32_t expectedSlave;
    int32_t writeMode;
    uint16_t errorWord;
    int32_t started;
    uint8_t reserved[8];  // keeps the record at its published size
};
#pragma pack(pop)

inline constexpr uint16_t kRecordSize = sizeof(TavrinInstance);
inline constexpr uint16_t kNumberOffset = offsetof(TavrinInstance, hostWord);
inline constexpr uint16_t kCapacity = 10;

#if defined(_WIN32) && !defined(_WIN64)
static_assert(sizeof(TavrinInstance) == 191);
#endif
static_assert(offsetof(TavrinInstance, hostWord) == 0);

inline TavrinInstance& Record(framework::DriverInstance* instance) {
    return framework::RecordOf<TavrinInstance>(instance);
}

}  // namespace tavrin
