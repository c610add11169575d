// A driver as the host calls it: a library loaded by path whose export
// DriverEntry is looked up, or an in-process DriverEntry (tests).
#pragma once

#include <string>

#include "framework/host_abi.h"
#include "platform/library.h"

namespace refhost {

class DriverLibrary {
public:
    DriverLibrary() = default;
    DriverLibrary(const DriverLibrary&) = delete;
    DriverLibrary& operator=(const DriverLibrary&) = delete;

    // False with Error() set when the library does not load or lacks the export.
    bool Load(const std::string& path);
    // An in-process driver; name is for messages.
    void Wrap(DriverEntryFn entry, std::string name = "in-process driver");
    void Unload();

    bool Ready() const { return entry_ != nullptr; }
    DriverEntryFn Entry() const { return entry_; }
    const std::string& Name() const { return name_; }
    const std::string& Error() const { return error_; }

private:
    platform::Library library_;
    DriverEntryFn entry_ = nullptr;
    std::string name_;
    std::string error_;
};

}  // namespace refhost
