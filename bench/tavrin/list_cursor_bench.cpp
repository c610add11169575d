// The cost of one exchange step at each position of a list of 1000 requests:
// a read pass awaiting the reply of the request at `requestIndex` (the step
// that repeats while a reply is on its way: it finds its entry, looks once at
// the port). With the list's cursor the cost stays the same from position 0
// to 999. For comparison, the same lookup walking from the head each time
// (what every step did before the cursor). And the cost of a step with
// nothing due: a read pass over 0, 16 or 256 requests whose period has not
// elapsed (the pass is crossed, and the cycle goes round). Google Benchmark's
// flags apply.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "entry_lists.h"
#include "exchange_cycle.h"
#include "framework/host_abi.h"
#include "platform/clock.h"
#include "tavrin_instance.h"

namespace {

constexpr int32_t kRequests = 1000;

struct Instance {
    Instance() {
        record.port = 0;  // no port: nothing waiting, so the reply stays awaited
        record.started = 1;
        record.phase = tavrin::kPhaseReads;
        for (int32_t i = 0; i < kRequests; ++i) {
            tavrin::RequestEntry* entry = tavrin::AppendRequest(record);
            entry->numescl = 1;
            entry->numfonc = 3;
            entry->nbvar = 1;
            entry->typevarexe = 4;
            entry->timeout = 0x7FFFFFFF;
        }
    }
    ~Instance() {
        while (tavrin::RemoveEntryAt(record, tavrin::ListKind::Requests, 0)) {
        }
    }
    void AwaitReplyAt(int32_t position) {
        record.requestIndex = position;
        record.expectedLength = 7;
        record.receivedLength = 0;
        record.currentTimeout = 0x7FFFFFFF;
        record.sendTick = platform::TickCount();
    }
    tavrin::TavrinInstance record{};
    framework::HostContext context{};
};

void BM_StepAwaitingAtPosition(benchmark::State& state) {
    Instance instance;
    instance.AwaitReplyAt(static_cast<int32_t>(state.range(0)));
    for (auto _ : state) {
        tavrin::ExchangeStep(instance.record, &instance.context, 3);
        benchmark::DoNotOptimize(instance.record.expectedLength);
    }
    if (instance.record.expectedLength == 0) state.SkipWithError("the reply stopped being awaited");
}
BENCHMARK(BM_StepAwaitingAtPosition)->Arg(0)->Arg(250)->Arg(500)->Arg(999);

void BM_WalkFromTheHeadToPosition(benchmark::State& state) {
    Instance instance;
    const int32_t position = static_cast<int32_t>(state.range(0));
    for (auto _ : state) {
        benchmark::DoNotOptimize(tavrin::EntryAt(instance.record.requests, position));
    }
}
BENCHMARK(BM_WalkFromTheHeadToPosition)->Arg(0)->Arg(250)->Arg(500)->Arg(999);

void BM_IdleStep(benchmark::State& state) {
    tavrin::TavrinInstance record{};
    framework::HostContext context{};
    record.port = 0;
    record.started = 1;
    record.phase = tavrin::kPhaseReads;
    for (int64_t i = 0; i < state.range(0); ++i) {
        tavrin::RequestEntry* entry = tavrin::AppendRequest(record);
        entry->numfonc = i % 2 == 0 ? 3 : 16;
        entry->periode = 0x7FFFFFFF;
        entry->lastSent = platform::TickCount();
    }
    for (auto _ : state) {
        tavrin::ExchangeStep(record, &context, 3);
        benchmark::DoNotOptimize(record.phase);
    }
    while (tavrin::RemoveEntryAt(record, tavrin::ListKind::Requests, 0)) {
    }
}
BENCHMARK(BM_IdleStep)->Arg(0)->Arg(16)->Arg(256);

}  // namespace

BENCHMARK_MAIN();
