// Arbitrary bytes as corvane's parameter file: DriverEntry(CreateAndLoad) for
// instance 3, SaveParameters, Close. The parameter file is held in memory
// (platform/profile_memory.h): the same reader and writer as a disk file,
// without the disk.
//
// Invariants (beside the sanitizers): every one of the 256 requests is empty
// (function 0, and then exactly the empty request), invalid (function -1), or
// passes the check of its table, and then its stored text loads back as the
// same request; the save succeeds, and the file then holds that text under
// the request's key. (The keys of the other rows were removed; a second copy
// of such a key further down the file, which the load did not read, may show
// after it, as the profile calls read the first copy of a key.)
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "corvane_instance.h"
#include "corvane_settings.h"
#include "framework/driver.h"
#include "framework/settings_table.h"
#include "memory_parameter_file.h"
#include "request_check.h"
#include "request_text.h"

namespace {

constexpr uint32_t kInstance = 3;

fuzzsupport::MemoryParameterFile g_file;

[[noreturn]] void Fail(const char* what, size_t row = 0) {
    std::fprintf(stderr, "fuzz_corvane_load: %s (row %zu)\n", what, row);
    std::abort();
}

bool Same(const corvane::ExchangeRequest& a, const corvane::ExchangeRequest& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

// A loaded row is empty, invalid, or good; true when good.
bool CheckLoaded(const corvane::ExchangeRequest& request, bool write, size_t row) {
    if (request.function == corvane::kEmptyFunction) {
        if (!Same(request, corvane::kEmptyRequest)) Fail("an empty request with fields", row);
        return false;
    }
    if (request.function == corvane::kInvalidFunction) return false;
    const int32_t check =
        write ? corvane::CheckWriteRequest(request) : corvane::CheckReadRequest(request);
    if (check != corvane::kRequestGood) Fail("a loaded request fails its check", row);
    char text[corvane::kRequestTextSize];
    if (!corvane::FormatRequestText(request, text, sizeof text)) Fail("no stored text", row);
    corvane::ExchangeRequest again{};
    if (write) {
        corvane::LoadWriteRequest(text, again);
    } else {
        corvane::LoadReadRequest(text, again);
    }
    if (!Same(request, again)) Fail("the stored text loads back different", row);
    return true;
}

// After the save: a good request's key holds its text.
void CheckSaved(const corvane::ExchangeRequest& request, bool write, size_t row) {
    char key[framework::kKeyBufferSize];
    framework::FormatSettingKey(write ? corvane::kWriteKeyStem : corvane::kReadKeyStem, kInstance,
                                static_cast<int32_t>(row), true, key, sizeof key);
    char expected[corvane::kRequestTextSize];
    corvane::FormatRequestText(request, expected, sizeof expected);
    char stored[corvane::kRequestTextSize + 8];
    framework::ParameterFile(g_file.Path()).ReadString(key, "", stored, sizeof stored);
    if (std::strcmp(stored, expected) != 0) Fail("the file does not hold what was saved", row);
}

const corvane::CorvaneInstance& RecordAt(const framework::DriverSlot& slot) {
    return corvane::Record(framework::InstanceAt(slot.tableIndex));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    g_file.Make("fuzz_corvane_load");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    g_file.Hold(data, size);
    framework::HostContext context{};
    framework::DriverSlot slot{};
    const char* path = g_file.Path();
    if (DriverEntry(kInstance, framework::CreateAndLoad, &context, &slot, path) != 0) {
        Fail("CreateAndLoad failed");
    }
    const corvane::CorvaneInstance& record = RecordAt(slot);
    if (record.ready != 0) Fail("a loaded instance is ready");
    bool good[2][corvane::kRequestsPerTable];
    for (size_t i = 0; i < corvane::kRequestsPerTable; ++i) {
        good[0][i] = CheckLoaded(record.readRequests[i], false, i);
        good[1][i] = CheckLoaded(record.writeRequests[i], true, i);
    }
    if (DriverEntry(kInstance, framework::SaveParameters, &context, &slot, path) != 0) {
        Fail("SaveParameters failed");
    }
    for (size_t i = 0; i < corvane::kRequestsPerTable; ++i) {
        if (good[0][i]) CheckSaved(record.readRequests[i], false, i);
        if (good[1][i]) CheckSaved(record.writeRequests[i], true, i);
    }
    DriverEntry(kInstance, framework::Close, &context, &slot, path);
    if (framework::LiveCount() != 0) Fail("Close left a live instance");
    return 0;
}
