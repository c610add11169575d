#include "platform/thread.h"

#include <pthread.h>

#include <new>

namespace platform {

namespace {

struct Launch {
    Thread::Body body;
    void* argument;
};

void* Trampoline(void* raw) {
    Launch launch = *static_cast<Launch*>(raw);
    delete static_cast<Launch*>(raw);
    launch.body(launch.argument);
    return nullptr;
}

}  // namespace

Thread::~Thread() { Join(); }

bool Thread::Start(Body body, void* argument, ThreadPriority priority) {
    if (handle_ != 0) return false;
    auto* launch = new (std::nothrow) Launch{body, argument};
    if (launch == nullptr) return false;
    pthread_t thread{};
    if (pthread_create(&thread, nullptr, Trampoline, launch) != 0) {
        delete launch;
        return false;
    }
    if (priority == ThreadPriority::TimeCritical) {
        // Best effort: a real-time class needs privileges the process may not
        // have; the thread then keeps the normal class, which only waits anyway.
        sched_param param{};
        param.sched_priority = sched_get_priority_min(SCHED_FIFO);
        (void)pthread_setschedparam(thread, SCHED_FIFO, &param);
    }
    handle_ = static_cast<uintptr_t>(thread);
    return true;
}

void Thread::Join() {
    if (handle_ == 0) return;
    pthread_join(static_cast<pthread_t>(handle_), nullptr);
    handle_ = 0;
}

}  // namespace platform
