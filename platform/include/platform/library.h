// Loading a library at run time and resolving its functions: a host loads a
// driver library, a driver loads its equipment maker's library (Win32
// LoadLibraryA / GetProcAddress; natively dlopen / dlsym).
#pragma once

#include <cstdint>
#include <string>

namespace platform {

enum class LibraryResult : uint8_t {
    Ok,
    NotLoaded,       // no library is loaded (or it could not be)
    NoSuchFunction,  // the library does not export that name
};

class Library {
public:
    Library() = default;
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;
    ~Library();

    // Loads the library named (a path, or a bare name looked up where the
    // system looks for libraries), unloading any other first. False with
    // Error() set when it cannot be loaded.
    bool Load(const char* name);
    void Unload();
    bool Loaded() const { return handle_ != nullptr; }
    const std::string& Error() const { return error_; }

    // The address of an exported name; nullptr when there is none.
    void* Symbol(const char* name) const;

    // The exported function name as a pointer of type Fn: Ok, or NotLoaded /
    // NoSuchFunction with *out set to nullptr.
    template <class Fn>
    LibraryResult Resolve(const char* name, Fn* out) const {
        *out = nullptr;
        if (handle_ == nullptr) return LibraryResult::NotLoaded;
        void* symbol = Symbol(name);
        if (symbol == nullptr) return LibraryResult::NoSuchFunction;
        *out = reinterpret_cast<Fn>(symbol);
        return LibraryResult::Ok;
    }

private:
    void* handle_ = nullptr;
    std::string error_;
};

}  // namespace platform
