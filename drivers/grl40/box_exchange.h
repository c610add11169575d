// The box's state and its two-byte exchange.
#pragma once

#include <cstdint>

namespace grl40 {

inline constexpr int kBoxOutputs = 15;
inline constexpr int kBoxInputs = 15;

// Process-wide driver state.
struct BoxState {
    uint8_t outputImage[kBoxOutputs];  // one per box output: 0 off, 1 on
    uint16_t inputWord;                // reply bytes of the latest exchange, first in bits 0-7
    bool replyValid;                   // the latest exchange received both reply bytes
};
BoxState& Box();

void SwitchAllOutputsOff();

// One request and reply: 0 when both reply bytes arrived, -1 otherwise.
int32_t BoxExchange();

// Finds the box on COM1, then COM2: 0 with the port left open, -1 when it
// answers on neither.
int32_t BoxProbe();

}  // namespace grl40
