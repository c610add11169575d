#include "platform/clock.h"

#include <windows.h>

#include "system_clock.h"

namespace platform {

uint32_t SystemTickCount() { return GetTickCount(); }

uint64_t MicrosecondCount() {
    static const uint64_t frequency = [] {
        LARGE_INTEGER f{};
        QueryPerformanceFrequency(&f);
        return f.QuadPart > 0 ? static_cast<uint64_t>(f.QuadPart) : uint64_t{1000};
    }();
    LARGE_INTEGER now{};
    QueryPerformanceCounter(&now);
    const uint64_t counts = static_cast<uint64_t>(now.QuadPart);
    // Whole seconds and the rest apart, so that the product cannot overflow.
    return counts / frequency * 1000000u + counts % frequency * 1000000u / frequency;
}

void SystemSleepMs(uint32_t milliseconds) { Sleep(milliseconds); }

}  // namespace platform
