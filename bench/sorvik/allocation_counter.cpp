// The malloc family over glibc's own entry points, each call counted; operator
// new and its forms over malloc.
#include "allocation_counter.h"

#include <malloc.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <new>

extern "C" {
// The allocator under glibc's own names; each replacement below forwards to one of these rather
// than to malloc, so it never calls itself.
void* __libc_malloc(size_t size);
void* __libc_calloc(size_t count, size_t size);
void* __libc_realloc(void* pointer, size_t size);
void* __libc_memalign(size_t alignment, size_t size);
void __libc_free(void* pointer);
}

namespace {
// Shared by every thread; relaxed increments are enough because only the running total is read,
// never used to order other memory.
std::atomic<uint64_t> allocations{0};
void Count() { allocations.fetch_add(1, std::memory_order_relaxed); }
}  // namespace

namespace benchsupport {
uint64_t AllocationCount() { return allocations.load(); }
}  // namespace benchsupport

extern "C" {

void* malloc(size_t size) {
    Count();
    return __libc_malloc(size);
}
void* calloc(size_t count, size_t size) {
    Count();
    return __libc_calloc(count, size);
}
void* realloc(void* pointer, size_t size) {
    Count();
    return __libc_realloc(pointer, size);
}
// Freeing is not counted: the total is of allocations only.
void free(void* pointer) { __libc_free(pointer); }
void* memalign(size_t alignment, size_t size) {
    Count();
    return __libc_memalign(alignment, size);
}
void* aligned_alloc(size_t alignment, size_t size) {
    Count();
    return __libc_memalign(alignment, size);
}
// The call is counted even when it fails; on failure it returns ENOMEM and leaves *out as it was.
int posix_memalign(void** out, size_t alignment, size_t size) {
    Count();
    void* p = __libc_memalign(alignment, size);
    if (p == nullptr) return ENOMEM;
    *out = p;
    return 0;
}
void* valloc(size_t size) {
    Count();
    return __libc_memalign(4096, size);
}
void* pvalloc(size_t size) {
    Count();
    // The size is rounded up to a multiple of 4096: 5000 becomes (5000 + 4095) & ~4095 = 8192,
    // while 4096 stays 4096.
    return __libc_memalign(4096, (size + 4095) & ~size_t{4095});
}

}  // extern "C"

// operator new goes through malloc (counted there); replaced so that a
// library's own operator new cannot bypass it.
void* operator new(std::size_t size) {
    // A zero-size request asks malloc for 1 byte, so each new returns its own pointer; the count
    // happens inside malloc, once per new.
    if (void* p = std::malloc(size != 0 ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return std::malloc(size != 0 ? size : 1);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return std::malloc(size != 0 ? size : 1);
}
// Goes through the replaced posix_memalign above, so aligned new is counted there exactly once.
void* operator new(std::size_t size, std::align_val_t a) {
    void* p = nullptr;
    if (posix_memalign(&p, static_cast<size_t>(a), size != 0 ? size : 1) != 0) {
        throw std::bad_alloc();
    }
    return p;
}
void* operator new[](std::size_t size, std::align_val_t a) { return operator new(size, a); }
// Every delete form ends in free whatever its size or alignment, since each new here took its
// memory from the same allocator.
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::align_val_t) noexcept { std::free(p); }
void operator delete(void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept { std::free(p); }
