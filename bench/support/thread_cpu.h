// CPU time of the calling thread: what a master or a driver costs, apart from
// the simulators that run beside it.
#pragma once

#include <time.h>

namespace benchsupport {

inline double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

}  // namespace benchsupport
