// Heap allocations of the whole process: the malloc family (malloc, calloc,
// realloc, aligned_alloc, posix_memalign, memalign, valloc, pvalloc) and
// operator new in all its forms, counted on every thread. Linking
// allocation_counter.cpp into a program replaces them (glibc only).
#pragma once

#include <cstdint>

namespace benchsupport {

uint64_t AllocationCount();

}  // namespace benchsupport
