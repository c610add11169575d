// Arbitrary bytes as sorvik's parameter file: DriverEntry(CreateAndLoad) for
// instance 3 (which writes the defaults of missing or unreadable keys back),
// SaveParameters, a second instance loaded from what was saved, Close of
// both. The parameter file is held in memory (platform/profile_memory.h): the
// same reader and writer as a disk file, without the disk.
//
// Invariants (beside the sanitizers and the leak check after each input):
// every load answers 0; the run-time fields start at 0 and networkOption is
// never loaded; what was saved loads back the same, field by field and byte
// by byte of both hex lists; the saved lists are exactly their count of
// "%.2X " groups.
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "framework/driver.h"
#include "memory_parameter_file.h"
#include "platform/profile.h"
#include "sorvik_instance.h"

namespace {

constexpr uint32_t kInstance = 3;

fuzzsupport::MemoryParameterFile g_file;

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "fuzz_sorvik_load: %s\n", what);
    std::abort();
}

const uint8_t* Bytes(const sorvik::SorvikInstance& r) {
    return reinterpret_cast<const uint8_t*>(&r);
}

// The stored settings (usewd .. nbstation and boolinp .. confmodule) and the
// run-time fields of two records.
bool SameSettings(const sorvik::SorvikInstance& a, const sorvik::SorvikInstance& b) {
    const size_t first = offsetof(sorvik::SorvikInstance, usewd);
    const size_t optionAt = offsetof(sorvik::SorvikInstance, networkOption);
    const size_t second = offsetof(sorvik::SorvikInstance, boolinp);
    const size_t end = offsetof(sorvik::SorvikInstance, lastAnalogInput);
    return std::memcmp(Bytes(a) + first, Bytes(b) + first, optionAt - first) == 0 &&
           std::memcmp(Bytes(a) + second, Bytes(b) + second, end - second) == 0;
}

bool RunStateClear(const sorvik::SorvikInstance& r) {
    const size_t from = offsetof(sorvik::SorvikInstance, lastAnalogInput);
    for (size_t i = from; i < sizeof r; ++i) {
        if (Bytes(r)[i] != 0) return false;
    }
    return r.networkOption == 0;
}

// A saved list: count groups of two upper-case hexadecimal digits, each
// followed by a blank (the file gives the last one back without it).
bool SavedListWellFormed(const char* stem, size_t count) {
    char key[64];
    std::snprintf(key, sizeof key, "%s%u", stem, kInstance);
    char text[1024];
    platform::ProfileReadString("halbrun_drvio", key, "NU", text, sizeof text, g_file.Path());
    if (std::strlen(text) != 3 * count - 1) return false;
    for (size_t i = 0; i < 3 * count - 1; ++i) {
        const char c = text[i];
        const bool hex = (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F');
        if (i % 3 == 2 ? c != ' ' : !hex) return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_file.Make("fuzz_sorvik_load");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    g_file.Hold(data, size);
    framework::HostContext context{};
    framework::DriverSlot slot{};
    framework::DriverSlot reloaded{};
    if (DriverEntry(kInstance, framework::CreateAndLoad, &context, &slot, g_file.Path()) != 0) {
        Fail("CreateAndLoad failed");
    }
    const sorvik::SorvikInstance& first = sorvik::Record(framework::InstanceAt(slot.tableIndex));
    if (!RunStateClear(first)) Fail("a loaded record has run-time state");
    if (DriverEntry(kInstance, framework::SaveParameters, &context, &slot, g_file.Path()) != 0) {
        Fail("SaveParameters failed");
    }
    if (!SavedListWellFormed("sorvik_pc32_confstation_", sorvik::kStationEntries) ||
        !SavedListWellFormed("sorvik_pc32_confmodule_", sorvik::kModuleAddresses)) {
        Fail("a saved hex list is not its count of groups");
    }
    if (DriverEntry(kInstance, framework::CreateAndLoad, &context, &reloaded, g_file.Path()) != 0) {
        Fail("what was saved does not load");
    }
    const sorvik::SorvikInstance& second =
        sorvik::Record(framework::InstanceAt(reloaded.tableIndex));
    if (!SameSettings(first, second)) Fail("what was saved loads back different");
    DriverEntry(kInstance, framework::Close, &context, &reloaded, g_file.Path());
    DriverEntry(kInstance, framework::Close, &context, &slot, g_file.Path());
    if (framework::LiveCount() != 0) Fail("Close left a live instance");
    return 0;
}
