// Arbitrary bytes as an INI file, read through platform::ProfileReadString
// with several buffer sizes, then one ProfileWriteString read back. The file
// is held in memory (platform/profile_memory.h): the same reader and writer as
// a disk file, without the disk, so that thousands of inputs go through a
// second.
//
// Invariants (beside the sanitizers): a read never copies more than size - 1
// characters and always terminates the buffer; a shorter buffer gets a prefix
// of what a longer one gets; a buffer of size 0 is left alone; a value written
// (without what the format cannot carry: line ends, NUL, blanks around it, a
// pair of surrounding quotes) reads back as written.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/profile.h"
#include "platform/profile_memory.h"

namespace {

std::string g_path;

[[noreturn]] void Fail(const char* what, const std::string& detail) {
    std::fprintf(stderr, "fuzz_ini_read: %s (%s)\n", what, detail.c_str());
    std::abort();
}

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f' || c == '\x1a';
}

// One read into a heap buffer of exactly size bytes (ASan sees any overrun).
std::string Read(const char* section, const char* key, const char* fallback, uint32_t size,
                 uint32_t* result) {
    std::unique_ptr<char[]> out(new char[size == 0 ? 1 : size]);
    out[0] = '\x7f';
    *result = platform::ProfileReadString(section, key, fallback, out.get(), size, g_path.c_str());
    if (size == 0) {
        if (*result != 0 || out[0] != '\x7f') Fail("size 0 wrote or answered", key);
        return {};
    }
    if (*result >= size) Fail("result not below the size", key);
    if (out[*result] != '\0') Fail("buffer not terminated at the result", key);
    return std::string(out.get(), *result);
}

void CheckSizes(const char* section, const char* key, const char* fallback) {
    uint32_t fullLength = 0;
    const std::string full = Read(section, key, fallback, 100, &fullLength);
    for (uint32_t size : {0u, 1u, 5u}) {
        uint32_t length = 0;
        const std::string part = Read(section, key, fallback, size, &length);
        if (size == 0) continue;
        const uint32_t expected = fullLength < size - 1 ? fullLength : size - 1;
        if (length != expected || full.compare(0, length, part) != 0) {
            Fail("a shorter buffer does not get a prefix", std::string(section) + "/" + key);
        }
    }
}

// The text between the first '[' and the next ']', and the name before the
// first '=' after it: names the file is likely to hold.
void NamesFrom(std::string_view text, std::string& section, std::string& key) {
    const size_t open = text.find('[');
    if (open == std::string_view::npos) return;
    const size_t close = text.find(']', open);
    if (close == std::string_view::npos) return;
    section.assign(text.substr(open + 1, close - open - 1));
    const size_t lineStart = text.find_first_of("\r\n", close);
    if (lineStart == std::string_view::npos) return;
    const size_t equals = text.find('=', lineStart);
    if (equals == std::string_view::npos) return;
    key.assign(text.substr(lineStart, equals - lineStart));
    section.erase(section.find('\0') == std::string::npos ? section.size() : section.find('\0'));
    key.erase(key.find('\0') == std::string::npos ? key.size() : key.find('\0'));
}

// name trimmed, or fallback when the file format could not carry it as a
// section or key name (a line end, NUL, '=', ']' or a leading '[').
std::string WritableName(std::string name, const char* fallback) {
    while (!name.empty() && IsBlank(name.front())) name.erase(0, 1);
    while (!name.empty() && IsBlank(name.back())) name.pop_back();
    if (name.empty() || name.front() == '[' ||
        name.find_first_of(std::string_view("\r\n\0=]", 5)) != std::string::npos) {
        return fallback;
    }
    return name;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // A name for the memory file; nothing is ever made on the disk.
    g_path = "/tmp/fuzz_ini_read_" + std::to_string(::getpid()) + ".ini";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    platform::ProfileSetMemoryFile(g_path.c_str(), text);

    std::string section = "s", key = "k";
    NamesFrom(text, section, key);
    CheckSizes(section.c_str(), key.c_str(), "default  ");
    CheckSizes(section.c_str(), key.c_str(), nullptr);
    CheckSizes("halbrun_drvio", "tavrin_pc32_port_3", "d");
    CheckSizes(" s ", "K ", "d");
    CheckSizes("", "", "d");

    // One write: the value is the input's last bytes, made writable.
    std::string value(text.substr(size > 24 ? size - 24 : 0));
    std::erase_if(value, [](char c) { return c == '\0' || c == '\r' || c == '\n'; });
    while (!value.empty() && IsBlank(value.front())) value.erase(0, 1);
    while (!value.empty() && IsBlank(value.back())) value.pop_back();
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        value += 'x';  // one pair of surrounding quotes would be removed
    }
    const std::string writeSection = WritableName(section, "fuzz");
    const std::string writeKey = WritableName(key, "fuzzkey");
    if (!platform::ProfileWriteString(writeSection.c_str(), writeKey.c_str(), value.c_str(),
                                      g_path.c_str())) {
        Fail("write failed", writeKey);
    }
    uint32_t length = 0;
    const std::string back = Read(writeSection.c_str(), writeKey.c_str(), "absent", 256, &length);
    if (back != value.substr(0, 255)) {
        Fail("value written does not read back", writeKey + "=" + value + " -> " + back);
    }
    return 0;
}
