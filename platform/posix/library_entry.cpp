// The library-load hook of a driver library: runs when the shared object is
// loaded into a process and hands it to the framework.
#include <dlfcn.h>

#include "framework/driver.h"
#include "platform/resources.h"

namespace {

__attribute__((constructor)) void OnLibraryLoad() {
    Dl_info info{};
    void* module = nullptr;
    if (dladdr(reinterpret_cast<void*>(&OnLibraryLoad), &info) != 0) {
        module = info.dli_fbase;
    }
    framework::LibraryLoaded(module);
}

}  // namespace
