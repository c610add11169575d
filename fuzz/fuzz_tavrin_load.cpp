// Arbitrary bytes as tavrin's parameter file: DriverEntry(CreateAndLoad) for
// instance 3, SaveParameters, Close.
//
// Invariants (beside the sanitizers and the leak check after each input):
// each list holds at most 1000 entries; Close leaves no entry and no live
// instance behind.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "entry_lists.h"
#include "framework/driver.h"
#include "instance_settings.h"
#include "tavrin_instance.h"

namespace {

constexpr uint32_t kInstance = 3;
// Saving rewrites the whole file for every key (as the profile calls do), so
// a save of long lists takes time quadratic in their length: only lists up to
// this many entries in all are saved here.
constexpr int32_t kMaxSavedEntries = 40;

std::string g_dir;
std::string g_path;

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "fuzz_tavrin_load: %s\n", what);
    std::abort();
}

void WriteFile(const uint8_t* data, size_t size) {
    const int fd = ::open(g_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) Fail("cannot write the parameter file");
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n <= 0) Fail("cannot write the parameter file");
        done += static_cast<size_t>(n);
    }
    ::close(fd);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // No COM port and no host INI file of the machine is ever looked at.
    char pattern[] = "/tmp/fuzz_tavrin_load_XXXXXX";
    if (::mkdtemp(pattern) == nullptr) Fail("mkdtemp");
    g_dir = pattern;
    ::setenv("TERVOLAN_COM_DIR", g_dir.c_str(), 1);
    ::setenv("TERVOLAN_INI_DIR", g_dir.c_str(), 1);
    g_path = g_dir + "/params.ini";
    std::atexit([] {
        ::unlink(g_path.c_str());
        ::rmdir(g_dir.c_str());
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    WriteFile(data, size);
    framework::HostContext context{};
    framework::DriverSlot slot{};
    const int32_t created =
        DriverEntry(kInstance, framework::CreateAndLoad, &context, &slot, g_path.c_str());
    if (created >= 0) {
        if (framework::LiveCount() != 1) Fail("a created instance is not live");
        tavrin::TavrinInstance& record = tavrin::Record(framework::InstanceAt(slot.tableIndex));
        int32_t total = 0;
        for (tavrin::ListKind list : {tavrin::ListKind::Requests, tavrin::ListKind::Watchdogs,
                                      tavrin::ListKind::InitFrames}) {
            const int32_t count = tavrin::CountEntries(record, list);
            if (count < 0 || count > tavrin::kMaxLoadedEntries) Fail("list count out of bounds");
            total += count;
        }
        if (total <= kMaxSavedEntries && DriverEntry(kInstance, framework::SaveParameters, &context,
                                                     &slot, g_path.c_str()) != 0) {
            Fail("SaveParameters failed");
        }
    } else if (framework::LiveCount() != 0) {
        Fail("a failed create left a live instance");
    }
    DriverEntry(kInstance, framework::Close, &context, &slot, g_path.c_str());
    if (framework::LiveCount() != 0) Fail("Close left a live instance");
    const tavrin::TavrinInstance& record = tavrin::Record(framework::InstanceAt(slot.tableIndex));
    if (record.requests != nullptr || record.watchdogs != nullptr || record.initFrames != nullptr) {
        Fail("Close left list entries");
    }
    return 0;
}
