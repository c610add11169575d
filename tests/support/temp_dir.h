// A private directory under the system's temporary directory, removed with
// everything in it at the end; and whole-file reads and writes.
#pragma once

#include <filesystem>
#include <string>

namespace testsupport {

class TempDir {
public:
    // prefix names the directory, for whoever finds one left behind.
    explicit TempDir(const std::string& prefix = "tervolan_test");
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string File(const std::string& name) const { return (path_ / name).string(); }
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

void WriteText(const std::string& path, const std::string& text);
std::string ReadText(const std::string& path);

}  // namespace testsupport
