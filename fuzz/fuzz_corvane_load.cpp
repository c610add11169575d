// Arbitrary bytes as corvane's parameter file: DriverEntry(CreateAndLoad) for
// instance 3, SaveParameters, a second instance loaded from what was saved,
// Close of both. The parameter file is held in memory
// (platform/profile_memory.h): the same reader and writer as a disk file,
// without the disk.
//
// Invariants (beside the sanitizers): after each load, every one of the 256
// requests is empty (function 0, and then exactly the empty request), invalid
// (function -1), or passes the check of its table; the save succeeds; the
// second load (made when the first one kept a request) gives every request
// that passed exactly as it was. (The keys of the others were removed; a
// second copy of such a key further down the file, which the first load did
// not read, may show then, as the profile calls read the first copy of a
// key.)
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "corvane_instance.h"
#include "framework/driver.h"
#include "platform/profile_memory.h"
#include "request_check.h"

namespace {

constexpr uint32_t kInstance = 3;

std::string g_dir;
std::string g_path;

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
    return true;
}

// A row of the first load; the same row after the save and the second load.
void CheckReloaded(const corvane::ExchangeRequest& first, const corvane::ExchangeRequest& second,
                   bool write, size_t row) {
    const bool good = first.function > 0;
    (void)CheckLoaded(second, write, row);
    if (good && !Same(first, second)) Fail("a saved request loads back different", row);
}

const corvane::CorvaneInstance& RecordAt(const framework::DriverSlot& slot) {
    return corvane::Record(framework::InstanceAt(slot.tableIndex));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char pattern[] = "/tmp/fuzz_corvane_load_XXXXXX";
    if (::mkdtemp(pattern) == nullptr) Fail("mkdtemp");
    g_dir = pattern;
    ::setenv("TERVOLAN_INI_DIR", g_dir.c_str(), 1);  // no host INI file of the machine
    g_path = g_dir + "/params.ini";                  // a memory file: never made on the disk
    std::atexit([] { ::rmdir(g_dir.c_str()); });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    platform::ProfileSetMemoryFile(g_path.c_str(),
                                   std::string_view(reinterpret_cast<const char*>(data), size));
    framework::HostContext context{};
    framework::DriverSlot slot{};
    framework::DriverSlot reloaded{};
    const char* path = g_path.c_str();
    if (DriverEntry(kInstance, framework::CreateAndLoad, &context, &slot, path) != 0) {
        Fail("CreateAndLoad failed");
    }
    const corvane::CorvaneInstance& first = RecordAt(slot);
    if (first.ready != 0) Fail("a loaded instance is ready");
    bool kept = false;
    for (size_t i = 0; i < corvane::kRequestsPerTable; ++i) {
        kept = CheckLoaded(first.readRequests[i], false, i) || kept;
        kept = CheckLoaded(first.writeRequests[i], true, i) || kept;
    }
    if (DriverEntry(kInstance, framework::SaveParameters, &context, &slot, path) != 0) {
        Fail("SaveParameters failed");
    }
    if (kept) {
        if (DriverEntry(kInstance, framework::CreateAndLoad, &context, &reloaded, path) != 0) {
            Fail("what was saved does not load");
        }
        const corvane::CorvaneInstance& second = RecordAt(reloaded);
        for (size_t i = 0; i < corvane::kRequestsPerTable; ++i) {
            CheckReloaded(first.readRequests[i], second.readRequests[i], false, i);
            CheckReloaded(first.writeRequests[i], second.writeRequests[i], true, i);
        }
        DriverEntry(kInstance, framework::Close, &context, &reloaded, path);
    }
    DriverEntry(kInstance, framework::Close, &context, &slot, path);
    if (framework::LiveCount() != 0) Fail("Close left a live instance");
    return 0;
}
