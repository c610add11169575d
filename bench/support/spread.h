// The spread of a figure over repetitions: with --benchmark_repetitions=N a
// benchmark given WithSpread reports, beside Google Benchmark's mean, median
// and standard deviation, the smallest and the largest of the N runs (for
// its times and for each of its counters).
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace benchsupport {

inline void WithSpread(benchmark::internal::Benchmark* b) {
    b->ComputeStatistics("min", [](const std::vector<double>& v) {
        return v.empty() ? 0.0 : *std::min_element(v.begin(), v.end());
    });
    b->ComputeStatistics("max", [](const std::vector<double>& v) {
        return v.empty() ? 0.0 : *std::max_element(v.begin(), v.end());
    });
}

}  // namespace benchsupport
