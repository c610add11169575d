// What every instance of the driver shares: the exchange buffer through which
// every card-library call passes its data, and whether the cycles opened the
// card library (BusState). Neither is guarded: the host calls the driver from
// one thread at a time.
#pragma once

#include <cstddef>
#include <cstdint>

namespace corvane {

inline constexpr uint32_t kExchangeBufferWords = 1024;
inline constexpr uint32_t kExchangeBufferBits = 16 * kExchangeBufferWords;

enum class BusState : uint8_t {
    Closed = 0,      // the cycles have not opened the library (as at library load)
    Open = 1,        // initbus answered 0: a clearing cycle calls exitbus
    OpenFailed = 2,  // initbus failed: not tried again until a clearing cycle
};

// The 1024 words of the exchange buffer.
uint16_t* ExchangeBuffer();

BusState CurrentBusState();

// The start of a cycle that runs: initbus when the cycles have not opened the
// library, and BusState from its status.
void OpenBusIfClosed();

// The end of a clearing cycle: exitbus when initbus had succeeded, then
// BusState back to Closed.
void CloseBusAfterClearing();

// Tests: BusState as at library load.
void ResetBusState();

}  // namespace corvane
