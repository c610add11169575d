/*
 * Library wraps dlopen, dlsym and dlclose; Load unloads what the object held first, so it keeps at
 * most one handle, which Unload or the destructor releases.
 */
#include "platform/library.h"

#include <dlfcn.h>

namespace platform {

Library::~Library() { Unload(); }

bool Library::Load(const char* name) {
    Unload();
    if (name == nullptr || name[0] == '\0') {
        error_ = "no library named";
        return false;
    }
    handle_ = dlopen(name, RTLD_NOW | RTLD_LOCAL);
    if (handle_ == nullptr) {
        const char* reason = dlerror();
        // dlerror may give null; the fallback message then names the library.
        error_ = reason != nullptr ? reason : std::string("cannot load ") + name;
        return false;
    }
    error_.clear();
    return true;
}

void* Library::Symbol(const char* name) const {
    return handle_ != nullptr && name != nullptr ? dlsym(handle_, name) : nullptr;
}

void Library::Unload() {
    if (handle_ != nullptr) dlclose(handle_);
    handle_ = nullptr;
}

}  // namespace platform
