#include "allocation_counter.h"

#include <atomic>
#include <cstddef>
#include <cstdlib>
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

// The C library's allocator, under the names glibc keeps for it.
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
    if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return 22;  // EINVAL
    void* p = __libc_memalign(alignment, size);
    if (p == nullptr) return 12;  // ENOMEM
    *out = p;
    return 0;
}
void* valloc(size_t size) {
    CountOne();
    return __libc_memalign(4096, size);
}
}  // extern "C"

#endif

namespace {
// Allocations stored here cannot be optimised away.
void* volatile g_sink = nullptr;
int* volatile g_intSink = nullptr;
}  // namespace

namespace benchsupport {

uint64_t HeapAllocations() { return g_allocations.load(std::memory_order_relaxed); }

bool AllocationCounterWorks() {
    const uint64_t start = HeapAllocations();
    g_sink = std::malloc(24);
    const bool seesMalloc = HeapAllocations() > start;
    std::free(g_sink);
    const uint64_t beforeNew = HeapAllocations();
    g_intSink = new int(7);
    const bool seesNew = HeapAllocations() > beforeNew;
    delete g_intSink;
    bool seesThread = false;
    std::thread worker([&] {
        const uint64_t beforeThread = HeapAllocations();
        g_sink = std::malloc(40);
        seesThread = HeapAllocations() > beforeThread;
        std::free(g_sink);
    });
    worker.join();
    return seesMalloc && seesNew && seesThread;
}

}  // namespace benchsupport
