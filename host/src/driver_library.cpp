/*
 * Holds one driver entry point, either found as the export DriverEntry of a loaded library or
 * wrapped directly, and keeps the last error text for the caller.
 */
#include "refhost/driver_library.h"

#include <utility>

namespace refhost {

// Unloading first means a failed load leaves no entry from an earlier library; name_ is set even
// when the load fails.
bool DriverLibrary::Load(const std::string& path) {
    Unload();
    name_ = path;
    if (!library_.Load(path.c_str())) {
        error_ = library_.Error();
        return false;
    }
    void* symbol = library_.Symbol("DriverEntry");
    if (symbol == nullptr) {
        error_ = path + " has no export DriverEntry";
        // A library without the export is not kept loaded.
        library_.Unload();
        return false;
    }
    entry_ = reinterpret_cast<DriverEntryFn>(symbol);
    error_.clear();
    return true;
}

void DriverLibrary::Wrap(DriverEntryFn entry, std::string name) {
    Unload();
    entry_ = entry;
    name_ = std::move(name);
    error_.clear();
}

void DriverLibrary::Unload() {
    entry_ = nullptr;
    library_.Unload();
}

}  // namespace refhost
