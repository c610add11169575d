#include "allocation_counter.h"

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <new>
#include <thread>

namespace {
std::atomic<uint64_t> g_allocations{0};
void CountOne() { g_allocations.fetch_add(1, std::memory_order_relaxed); }
}  // namespace

#if defined(__SANITIZE_ADDRESS__)

// The sanitizer runtime calls this hook, when the program defines it, for
// every allocation it serves.
extern "C" void __sanitizer_malloc_hook(const volatile void*, size_t) { CountOne(); }

#else

// The C library's allocator, under the names glibc keeps for it. glibc lets a
// program replace malloc: every library, the C library's own calls included,
// then calls these.
extern "C" {
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* p, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* p);

void* malloc(size_t size) {
    CountOne();
    return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) {
    CountOne();
    return __libc_calloc(count, size);
}
void* realloc(void* p, size_t size) {
    CountOne();
    return __libc_realloc(p, size);
}
void* reallocarray(void* p, size_t count, size_t size) {
    CountOne();
    size_t bytes = 0;
    if (__builtin_mul_overflow(count, size, &bytes)) {
        errno = ENOMEM;
        return nullptr;
    }
    return __libc_realloc(p, bytes);
}
void free(void* p) { __libc_free(p); }
void* memalign(size_t alignment, size_t size) {
    CountOne();
    return __libc_memalign(alignment, size);
}
void* aligned_alloc(size_t alignment, size_t size) {
    CountOne();
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, size_t alignment, size_t size) {
    CountOne();
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return EINVAL;
    void* p = __libc_memalign(alignment, size);
    if (p == nullptr) return ENOMEM;
    *out = p;
    return 0;
}
void* valloc(size_t size) {
    CountOne();
    return __libc_memalign(4096, size);
}
void* pvalloc(size_t size) {
    CountOne();
    return __libc_memalign(4096, (size + 4095) / 4096 * 4096);
}
}  // extern "C"

#endif

namespace {

// Allocations stored here cannot be optimised away.
void* volatile g_sink = nullptr;

// Whether `allocate` (which allocates once and stores the result in g_sink)
// is counted; `release` frees it.
template <class Allocate, class Release>
bool Counted(Allocate allocate, Release release) {
    const uint64_t before = benchsupport::HeapAllocations();
    allocate();
    const bool counted = benchsupport::HeapAllocations() > before;
    release();
    return counted;
}

struct alignas(64) Aligned {
    char bytes[64];
};

}  // namespace

namespace benchsupport {

uint64_t HeapAllocations() { return g_allocations.load(std::memory_order_relaxed); }

std::string AllocationCounterMisses() {
    std::string misses;
    auto check = [&misses](const char* name, bool counted) {
        if (!counted) misses += misses.empty() ? name : std::string(", ") + name;
    };
    auto freeSink = [] { std::free(g_sink); };
    check("malloc", Counted([] { g_sink = std::malloc(24); }, freeSink));
    check("calloc", Counted([] { g_sink = std::calloc(3, 8); }, freeSink));
    check("realloc", Counted(
                         [] {
                             g_sink = std::malloc(8);
                             g_sink = std::realloc(g_sink, 4096);
                         },
                         freeSink));
    check("aligned_alloc", Counted([] { g_sink = std::aligned_alloc(64, 128); }, freeSink));
    check("posix_memalign", Counted(
                                [] {
                                    void* p = nullptr;
                                    if (posix_memalign(&p, 64, 128) == 0) g_sink = p;
                                },
                                freeSink));
    // Through a pointer, so that the compiler cannot make it a malloc of its own.
    char* (*volatile duplicate)(const char*) = strdup;
    check("strdup", Counted([&] { g_sink = duplicate("allocated by the C library"); }, freeSink));
    check("operator new",
          Counted([] { g_sink = new int(7); }, [] { delete static_cast<int*>(g_sink); }));
    check("operator new[]",
          Counted([] { g_sink = new char[40]; }, [] { delete[] static_cast<char*>(g_sink); }));
    check("aligned operator new",
          Counted([] { g_sink = new Aligned; }, [] { delete static_cast<Aligned*>(g_sink); }));
    bool seenOnThread = false;
    std::thread worker([&] { seenOnThread = Counted([] { g_sink = std::malloc(40); }, freeSink); });
    worker.join();
    check("another thread", seenOnThread);
    return misses;
}

}  // namespace benchsupport
