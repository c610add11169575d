// A fake host for the framework's in-process tests: a HostContext with a word
// table, a bit space, the four bit functions and a HostService, plus a private
// temporary directory for parameter files. Portable (runs natively and under
// Wine).
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "framework/driver.h"

namespace fwtest {

// One HostService call, recorded with its code and the three arguments as passed.
struct ServiceCall {
    uint32_t code;
    uintptr_t a, b, c;
};

// The bit and service callbacks are static and act on current_, the FakeHost constructed last, so
// one host should be live at a time.
class FakeHost {
public:
    // Inputs start at bit 16 and outputs at bit 256, and both lie in the same 512-entry bits
    // array.
    static constexpr uint32_t kBitSpace = 512;
    static constexpr uint32_t kInputBase = 16;
    static constexpr uint32_t kOutputBase = 256;

    FakeHost() {
        context.inputBase = kInputBase;
        context.outputBase = kOutputBase;
        context.words = words.data();
        context.tableSizes[framework::InputBits] = 64;
        context.tableSizes[framework::OutputBits] = 64;
        // The word table size follows the words array, so it is 16.
        context.tableSizes[framework::Words] = static_cast<uint16_t>(words.size());
        context.setBit = &SetBit;
        context.setBits8 = &SetBits8;
        context.getBit = &GetBit;
        context.getBits8 = &GetBits8;
        // Drivers see no HostService until EnableService is called.
        context.HostService = nullptr;
        context.runState = framework::kRunStateStopped;
        context.online = 1;
        // A newer host takes over current_, and the destructor clears it only if this host still
        // holds it.
        current_ = this;
    }
    ~FakeHost() {
        if (current_ == this) current_ = nullptr;
    }
    FakeHost(const FakeHost&) = delete;
    FakeHost& operator=(const FakeHost&) = delete;

    void EnableService() { context.HostService = &Service; }

    framework::HostContext context{};
    std::array<uint16_t, 16> words{};
    std::array<uint8_t, kBitSpace> bits{};
    // Each bit callback appends its index before the range check, so calls outside the space are
    // recorded too.
    std::vector<uint32_t> setBitIndexes, setBits8Indexes, getBitIndexes, getBits8Indexes;
    std::vector<ServiceCall> serviceCalls;
    // What setBits8/getBits8 return: index + step (the host's running index).
    uint32_t runningStep = 8;
    bool outOfSpace = false;  // a bit function was called outside the bit space

private:
    static FakeHost* current_;

    static bool InSpace(uint32_t index, uint32_t width) {
        // Done in 64 bits so that index + width cannot wrap; index 505 with width 8 gives 513 >
        // 512, which is out of space.
        if (uint64_t{index} + width > kBitSpace) {
            current_->outOfSpace = true;
            return false;
        }
        return true;
    }
    static int32_t TV_CDECL SetBit(uint32_t index, uint32_t value) {
        current_->setBitIndexes.push_back(index);
        // Only the low bit of value is stored.
        if (InSpace(index, 1)) current_->bits[index] = static_cast<uint8_t>(value & 1u);
        return 0;
    }
    static uint32_t TV_CDECL SetBits8(uint32_t index, uint32_t byte) {
        current_->setBits8Indexes.push_back(index);
        if (InSpace(index, 8)) {
            for (uint32_t i = 0; i < 8; ++i) {
                // Least significant bit first: byte 0x05 sets bits[index] and bits[index + 2] and
                // clears the other six.
                current_->bits[index + i] = static_cast<uint8_t>((byte >> i) & 1u);
            }
        }
        return index + current_->runningStep;
    }
    static int32_t TV_CDECL GetBit(uint32_t index, uint8_t* out) {
        current_->getBitIndexes.push_back(index);
        *out = InSpace(index, 1) ? current_->bits[index] : 0;
        return 0;
    }
    static uint32_t TV_CDECL GetBits8(uint32_t index, uint8_t* out) {
        current_->getBits8Indexes.push_back(index);
        uint8_t byte = 0;
        if (InSpace(index, 8)) {
            for (uint32_t i = 0; i < 8; ++i) {
                if (current_->bits[index + i] != 0) byte = static_cast<uint8_t>(byte | (1u << i));
            }
        }
        *out = byte;
        return index + current_->runningStep;
    }
    static int32_t TV_CDECL Service(uint32_t code, uintptr_t a, uintptr_t b, uintptr_t c) {
        current_->serviceCalls.push_back({code, a, b, c});
        // For RunInstanceFunction, a is the function and b the instance, and the function's result
        // is returned; any other code is only recorded and returns 0.
        if (code == framework::RunInstanceFunction) {
            auto function = reinterpret_cast<framework::InstanceServiceFn>(a);
            return function(reinterpret_cast<framework::DriverInstance*>(b));
        }
        return 0;
    }
};

inline FakeHost* FakeHost::current_ = nullptr;

// A private directory under the system's temporary directory.
class TempDir {
public:
    TempDir() {
        static unsigned counter = 0;
        // The clock count and the counter together keep two directories made in the same clock
        // tick apart.
        const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
        path_ = std::filesystem::temp_directory_path() /
                ("tervolan_fw_" + std::to_string(stamp) + "_" + std::to_string(++counter));
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        // The error_code overload keeps a failed removal from throwing in the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(path_, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    std::string File(const std::string& name) const { return (path_ / name).string(); }
    const std::filesystem::path& Path() const { return path_; }

private:
    std::filesystem::path path_;
};

inline void WriteText(const std::string& path, const std::string& text) {
    // trunc replaces any earlier contents, and binary writes line endings unchanged on every
    // platform.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
}

inline std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Makes path the current parameter file without touching the table: an
// invalid command code keeps the context and the path, and does nothing else.
inline void UseParameterFile(const char* path, framework::HostContext* context = nullptr) {
    DriverEntry(0, 7, context, nullptr, path);
}

}  // namespace fwtest
