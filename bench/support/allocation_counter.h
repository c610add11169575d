// Heap allocations of the whole process, on every thread: malloc, calloc,
// realloc, the aligned forms, and operator new (which allocates through
// malloc). Link the library bench_allocation_counter into the benchmark
// program itself: natively it puts its own malloc family in front of the C
// library's; under the sanitizers, which own malloc, it defines their
// allocation hook instead.
#pragma once

#include <cstdint>

namespace benchsupport {

// Allocations since the program started.
uint64_t HeapAllocations();

// True when the counter sees malloc, operator new and an allocation made on
// another thread (checked once, by allocating): a count of 0 means something
// only when this holds.
bool AllocationCounterWorks();

}  // namespace benchsupport
