// A tiny library that stands for an equipment maker's library: two exported
// C functions, loaded at run time by platform/library_test.cpp.
#include <cstdint>

#if defined(_WIN32)
#define SAMPLE_EXPORT extern "C" __declspec(dllexport)
#else
#define SAMPLE_EXPORT extern "C" __attribute__((visibility("default")))
#endif

SAMPLE_EXPORT int32_t sample_add(int32_t a, int32_t b) { return a + b; }

SAMPLE_EXPORT const char* sample_name() { return "sample"; }
