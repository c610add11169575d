// Arbitrary bytes as corvane's parameter file: DriverEntry(CreateAndLoad) for
// instance 3, then Close.
//
// Invariants (beside the sanitizers): every one of the 256 requests is empty
// (function 0, and then exactly the empty request), invalid (function -1), or
// passes the check of its table; a request that passes reads back the same
// from its stored text.
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "corvane_instance.h"
#include "framework/driver.h"
#include "request_check.h"
#include "request_text.h"

namespace {

constexpr uint32_t kInstance = 3;

std::string g_dir;
std::string g_path;

[[noreturn]] void Fail(const char* what, size_t row) {
    std::fprintf(stderr, "fuzz_corvane_load: %s (row %zu)\n", what, row);
    std::abort();
}

void WriteFile(const uint8_t* data, size_t size) {
    const int fd = ::open(g_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) Fail("cannot write the parameter file", 0);
    size_t done = 0;
    while (done < size) {
        const ssize_t n = ::write(fd, data + done, size - done);
        if (n <= 0) Fail("cannot write the parameter file", 0);
        done += static_cast<size_t>(n);
    }
    ::close(fd);
}

bool Same(const corvane::ExchangeRequest& a, const corvane::ExchangeRequest& b) {
    return std::memcmp(&a, &b, sizeof a) == 0;
}

void CheckRow(const corvane::ExchangeRequest& request, bool write, size_t row) {
    if (request.function == corvane::kEmptyFunction) {
        if (!Same(request, corvane::kEmptyRequest)) Fail("an empty request with fields", row);
        return;
    }
    if (request.function == corvane::kInvalidFunction) return;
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
    if (!Same(request, again)) Fail("the stored text reads back otherwise", row);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char pattern[] = "/tmp/fuzz_corvane_load_XXXXXX";
    if (::mkdtemp(pattern) == nullptr) Fail("mkdtemp", 0);
    g_dir = pattern;
    ::setenv("TERVOLAN_INI_DIR", g_dir.c_str(), 1);  // no host INI file of the machine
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
    if (DriverEntry(kInstance, framework::CreateAndLoad, &context, &slot, g_path.c_str()) != 0) {
        Fail("CreateAndLoad failed", 0);
    }
    const corvane::CorvaneInstance& record = corvane::Record(framework::InstanceAt(0));
    if (record.ready != 0) Fail("a loaded instance is ready", 0);
    for (size_t i = 0; i < corvane::kRequestsPerTable; ++i) {
        CheckRow(record.readRequests[i], false, i);
        CheckRow(record.writeRequests[i], true, i);
    }
    DriverEntry(kInstance, framework::Close, &context, &slot, g_path.c_str());
    if (framework::LiveCount() != 0) Fail("Close left a live instance", 0);
    return 0;
}
