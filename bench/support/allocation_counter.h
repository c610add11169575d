// Heap allocations of the whole process, on every thread and in every shared
// library, those loaded at run time included: malloc, calloc, realloc,
// reallocarray, the aligned forms (memalign, aligned_alloc, posix_memalign,
// valloc, pvalloc), and operator new in all its forms (which allocates
// through malloc or aligned_alloc), and what the C library allocates for its
// own calls (strdup, fopen, ...).
//
// Link the library bench_support into the benchmark program itself:
// natively it puts its own malloc family in front of the C library's (and
// exports it, so that a library loaded later binds to it too); under the
// sanitizers, which own malloc, it defines their allocation hook instead.
#pragma once

#include <cstdint>
#include <string>

namespace benchsupport {

// Allocations since the program started.
uint64_t HeapAllocations();

// Empty when the counter sees each kind of allocation above (checked once, by
// allocating, on this thread and on another one); otherwise what it missed. A
// count of 0 means something only when this is empty.
std::string AllocationCounterMisses();

}  // namespace benchsupport
