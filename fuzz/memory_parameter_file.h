// The parameter file of a load fuzzer: each input becomes the text of a file
// held in memory under a private, empty folder, so that no file of the
// machine (the host's INI file, a COM port) is ever looked at and nothing is
// written to the disk.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/profile_memory.h"

namespace fuzzsupport {

// An empty folder for the run, removed at exit; each environment variable
// named (TERVOLAN_INI_DIR, TERVOLAN_COM_DIR) points at it. Called once.
inline const std::string& MakeRunFolder(const char* fuzzer,
                                        std::initializer_list<const char*> variables) {
    static std::string folder;
    std::string pattern = std::string("/tmp/") + fuzzer + "_XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) {
        std::fprintf(stderr, "%s: mkdtemp failed\n", fuzzer);
        std::abort();
    }
    folder = pattern;
    for (const char* variable : variables) ::setenv(variable, folder.c_str(), 1);
    std::atexit([] { ::rmdir(folder.c_str()); });
    return folder;
}

class MemoryParameterFile {
public:
    // In LLVMFuzzerInitialize: the run folder, with the host's INI files
    // looked for there (and, with comPorts, the COM ports too).
    void Make(const char* fuzzer, bool comPorts = false) {
        const std::string& folder =
            comPorts ? MakeRunFolder(fuzzer, {"TERVOLAN_INI_DIR", "TERVOLAN_COM_DIR"})
                     : MakeRunFolder(fuzzer, {"TERVOLAN_INI_DIR"});
        path_ = folder + "/params.ini";
    }
    // The input as the file's whole text.
    void Hold(const uint8_t* data, size_t size) const {
        platform::ProfileSetMemoryFile(path_.c_str(),
                                       std::string_view(reinterpret_cast<const char*>(data), size));
    }
    const char* Path() const { return path_.c_str(); }

private:
    std::string path_;
};

}  // namespace fuzzsupport
