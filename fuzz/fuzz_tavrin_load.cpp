// Arbitrary bytes as tavrin's parameter file: DriverEntry(CreateAndLoad) for
// instance 3, SaveParameters, a second instance loaded from what was saved,
// Close of both. The parameter file is held in memory
// (platform/profile_memory.h): the same reader and writer as a disk file,
// without the disk.
//
// Invariants (beside the sanitizers and the leak check after each input):
// each list holds at most 1000 entries; for lists of up to 64 entries in all,
// the save succeeds and what was saved loads back the same (every number, and every frame text that
// the file format carries as it is: no blanks at its ends, no surrounding quotes); Close leaves no
// entry and no live instance behind.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "entry_lists.h"
#include "framework/driver.h"
#include "instance_settings.h"
#include "memory_parameter_file.h"
#include "tavrin_instance.h"

namespace {

constexpr uint32_t kInstance = 3;
// The save and the second load run for lists of up to this many entries in
// all: every path of both is reached with a few entries, and a list of 1000
// entries (a count the loader cuts) would make a single input cost as much as
// a hundred others.
constexpr int32_t kMaxRoundTripEntries = 64;

fuzzsupport::MemoryParameterFile g_file;

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "fuzz_tavrin_load: %s\n", what);
    std::abort();
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f' || c == '\x1a';
}

// A text that a write and a read give back unchanged.
bool CarriedAsItIs(const char* text) {
    const std::string_view t(text);
    if (t.empty()) return true;
    if (IsBlank(t.front()) || IsBlank(t.back())) return false;
    return !(t.size() >= 2 && (t.front() == '"' || t.front() == '\'') && t.back() == t.front());
}

bool SameRequests(const tavrin::RequestEntry* a, const tavrin::RequestEntry* b) {
    for (; a != nullptr && b != nullptr; a = a->next, b = b->next) {
        if (a->numescl != b->numescl || a->numfonc != b->numfonc || a->varexe != b->varexe ||
            a->varescl != b->varescl || a->nbvar != b->nbvar || a->typevarexe != b->typevarexe ||
            a->periode != b->periode || a->timeout != b->timeout) {
            return false;
        }
    }
    return a == nullptr && b == nullptr;
}

bool SameFrames(const tavrin::FrameEntry* a, const tavrin::FrameEntry* b) {
    for (; a != nullptr && b != nullptr; a = a->next, b = b->next) {
        if (a->escl != b->escl || a->fonc != b->fonc || a->periode != b->periode ||
            a->timeout != b->timeout) {
            return false;
        }
        if (CarriedAsItIs(a->trame) && std::strcmp(a->trame, b->trame) != 0) return false;
    }
    return a == nullptr && b == nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_file.Make("fuzz_tavrin_load", true);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    g_file.Hold(data, size);
    framework::HostContext context{};
    framework::DriverSlot slot{};
    framework::DriverSlot reloaded{};
    const int32_t created =
        DriverEntry(kInstance, framework::CreateAndLoad, &context, &slot, g_file.Path());
    int32_t total = 0;
    if (created >= 0) {
        if (framework::LiveCount() != 1) Fail("a created instance is not live");
        for (tavrin::ListKind list : {tavrin::ListKind::Requests, tavrin::ListKind::Watchdogs,
                                      tavrin::ListKind::InitFrames}) {
            const int32_t count =
                tavrin::CountEntries(tavrin::Record(framework::InstanceAt(slot.tableIndex)), list);
            if (count < 0 || count > tavrin::kMaxLoadedEntries) Fail("list count out of bounds");
            total += count;
        }
    }
    if (created >= 0 && total <= kMaxRoundTripEntries) {
        if (DriverEntry(kInstance, framework::SaveParameters, &context, &slot, g_file.Path()) !=
            0) {
            Fail("SaveParameters failed");
        }
        if (DriverEntry(kInstance, framework::CreateAndLoad, &context, &reloaded, g_file.Path()) !=
            0) {
            Fail("what was saved does not load");
        }
        const tavrin::TavrinInstance& first =
            tavrin::Record(framework::InstanceAt(slot.tableIndex));
        const tavrin::TavrinInstance& second =
            tavrin::Record(framework::InstanceAt(reloaded.tableIndex));
        if (first.port != second.port || first.speed != second.speed ||
            first.parity != second.parity || first.format != second.format ||
            first.stop != second.stop || first.errorWord != second.errorWord ||
            !SameRequests(first.requests, second.requests) ||
            !SameFrames(first.watchdogs, second.watchdogs) ||
            !SameFrames(first.initFrames, second.initFrames)) {
            Fail("what was saved loads back different");
        }
        DriverEntry(kInstance, framework::Close, &context, &reloaded, g_file.Path());
    }
    if (created < 0 && framework::LiveCount() != 0) Fail("a failed create left a live instance");
    DriverEntry(kInstance, framework::Close, &context, &slot, g_file.Path());
    if (framework::LiveCount() != 0) Fail("Close left a live instance");
    const tavrin::TavrinInstance& record = tavrin::Record(framework::InstanceAt(slot.tableIndex));
    if (record.requests != nullptr || record.watchdogs != nullptr || record.initFrames != nullptr) {
        Fail("Close left list entries");
    }
    return 0;
}
