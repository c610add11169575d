// The library-load hook of a driver library: runs when the shared object is
// loaded into a process and hands its module to LibraryAttached.
#include "platform/library_entry.h"

#include <dlfcn.h>

#include "platform/resources.h"

namespace {

__attribute__((constructor)) void OnLibraryLoad() {
    Dl_info info{};
    void* module = nullptr;
    if (dladdr(reinterpret_cast<void*>(&OnLibraryLoad), &info) != 0) {
        module = info.dli_fbase;
    }
    platform::SetModuleHandle(module);
    platform::LibraryAttached(module);
}

}  // namespace
