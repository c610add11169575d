// What a run's views show: the chosen words and bits, the decoder that gives
// results and variables their meaning, and the terminal's width.
#pragma once

#include <cstdint>
#include <functional>

#include "refhost/number_ranges.h"
#include "refhost/run_decoder.h"

namespace refhost {

struct ViewSetup {
    NumberRanges words;
    NumberRanges inputs;
    NumberRanges outputs;
    const RunDecoder* decoder = nullptr;  // nullptr: numbers without meaning
    // Columns of the terminal, asked at every redraw; none or 0: no limit.
    std::function<uint32_t()> columns;
};

}  // namespace refhost
