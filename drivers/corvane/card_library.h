// The driver's one way to the card maker's library (APPLICOM.dll): loaded at
// run time, never linked, so that the driver loads, saves and configures on a
// PC without the card maker's software.
//
// Which file: "APPLICOM.dll" on Windows, by the system's search order;
// natively the file named by TERVOLAN_APPLICOM_LIBRARY, else "libapplicom.so"
// by the dynamic loader's search. The library is loaded at the first start-up
// check or cycle that needs it (never while the driver library itself is being
// loaded) and kept for the life of the process. A load that failed is tried
// again by the next start-up check, never by a cycle.
//
// Every export takes all its arguments by address and writes its status (an
// unsigned 16-bit word, 0 = success) through the last one; return values are
// not used. A library that is not there, or that lacks the function called,
// answers status 45, as the card maker's library does when its driver is not
// loaded.
#pragma once

#include <cstdint>

namespace corvane::card {

// The calling convention of the library's exports, in this one place: the
// Windows API's __stdcall on 32-bit Windows, the C convention elsewhere.
#if defined(_WIN32) && !defined(_WIN64)
#define CORVANE_CARD_CALL __stdcall
#else
#define CORVANE_CARD_CALL
#endif

inline constexpr uint16_t kStatusOk = 0;
inline constexpr uint16_t kStatusDriverNotLoaded = 45;  // also: library or function absent
inline constexpr uint16_t kStatusNoCard = 47;

// The arguments of a transfer, each handed to the library by address: what
// the library leaves in them after the call is what the caller sees.
struct TransferArguments {
    uint16_t channel = 0;
    uint16_t equipment = 0;
    uint16_t count = 0;
    uint32_t address = 0;
};

enum class LoadAttempt : uint8_t {
    FirstUse,      // load only if no load was ever tried (the cycles)
    UnlessLoaded,  // load if not loaded, even after a failure (the start-up check)
};

// True when the library is loaded (after trying as attempt says).
bool Load(LoadAttempt attempt);

// The file the driver loads (or would load).
const char* LibraryFile();

// Why the last load failed; empty after a success.
const char* LoadError();

uint16_t InitBus();
uint16_t ExitBus();

// The function of a read code (1 to 15: channel, equipment, count, address,
// buffer; 16, readident: channel, equipment, buffer) or of a write code (1
// to 11: the same five arguments; 12, watchdog: channel, buffer). A code
// outside its table answers 45 as an absent function does.
uint16_t CallRead(uint16_t code, TransferArguments& arguments, uint16_t* buffer);
uint16_t CallWrite(uint16_t code, TransferArguments& arguments, uint16_t* buffer);

// Tests: forget the library as if no load had been tried (it stays mapped).
void ForgetLibrary();

}  // namespace corvane::card
