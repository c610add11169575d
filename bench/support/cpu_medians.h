// The display of Google Benchmark's results, which also keeps the median CPU
// time of each benchmark over its repetitions, for the ratios a program
// prints after its run. It keeps the repetitions when they are shown, and the
// "median" aggregate when only aggregates are (--benchmark_display_aggregates_only).
#pragma once

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace benchsupport {

class CpuMedians : public benchmark::ConsoleReporter {
public:
    // In colour on a terminal only, as Google Benchmark's own display.
    CpuMedians() : ConsoleReporter(isatty(STDOUT_FILENO) != 0 ? OO_Color : OO_None) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred) continue;
            const std::string& name = run.run_name.function_name;
            if (run.run_type == Run::RT_Iteration) {
                times_[name].push_back(run.GetAdjustedCPUTime());
            } else if (run.aggregate_name == "median") {
                aggregateMedians_[name] = run.GetAdjustedCPUTime();
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    // The benchmark's median CPU time in its time unit; 0 when it did not run.
    double Median(const std::string& name) const {
        if (auto it = times_.find(name); it != times_.end() && !it->second.empty()) {
            std::vector<double> v = it->second;
            std::sort(v.begin(), v.end());
            return v[v.size() / 2];
        }
        auto it = aggregateMedians_.find(name);
        return it == aggregateMedians_.end() ? 0.0 : it->second;
    }

private:
    std::map<std::string, std::vector<double>> times_;
    std::map<std::string, double> aggregateMedians_;
};

}  // namespace benchsupport
