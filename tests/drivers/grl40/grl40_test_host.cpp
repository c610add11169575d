/*
 * Builds a host for driver tests around one HostContext whose bit callbacks are static functions
 * that reach the live host through current_. The constructor makes a private temporary COM
 * directory, exports it as TERVOLAN_COM_DIR and fills in the context. Call, CallOtherSlot and
 * TimedCall pass that context to DriverEntry with one of two slots. The callbacks only write into
 * the input range and only read from the output range of bits_, and count any other index in
 * faults_. current_ names the most recently constructed host, and destroying any host clears it.
 */
#include "grl40_test_host.h"

#include <dirent.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>

namespace grl40test {

// Static so that the plain function pointers stored in the context can find the host. The
// constructor sets it and the destructor clears it.
TestHost* TestHost::current_ = nullptr;

TestHost::TestHost(uint16_t inputCount, uint16_t outputCount) {
    // mkdtemp replaces the trailing XXXXXX in place, which is why pattern.data() is passed and
    // pattern afterwards holds the created directory's path.
    std::string pattern = (std::filesystem::temp_directory_path() / "grl40_com_XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
    comDir_ = pattern;
    // The final argument 1 replaces any value already in the environment, such as one left behind
    // by an earlier host.
    setenv("TERVOLAN_COM_DIR", comDir_.c_str(), 1);
    setenv("TERVOLAN_MESSAGE_ANSWER", "no", 1);

    context_.inputBase = kInputBase;
    context_.outputBase = kOutputBase;
    // These sizes bound InputIndex and OutputIndex. With the defaults, inputs are 100 to 115 and
    // outputs are 200 to 214, all inside the 256 bytes of bits_.
    context_.tableSizes[framework::InputBits] = inputCount;
    context_.tableSizes[framework::OutputBits] = outputCount;
    context_.setBit = &TestHost::SetBit;
    context_.setBits8 = &TestHost::SetBits8;
    context_.getBit = &TestHost::GetBit;
    context_.getBits8 = &TestHost::GetBits8;
    context_.online = 1;
    // Set before LibraryLoaded so that any bit callback made from then on lands in this host.
    current_ = this;
    framework::LibraryLoaded(nullptr);  // a freshly loaded library
}

TestHost::~TestHost() {
    // The boxes are destroyed before the directory holding their links is removed.
    boxes_.clear();
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(comDir_, ignored);
    current_ = nullptr;
}

int32_t TestHost::Call(uint32_t command) {
    return DriverEntry(kInstance, command, &context_, &slot_, "grl40-test.ini");
}

// Uses otherSlot_ and the caller's instance number, so a second instance keeps its slot state
// apart from slot_ and kInstance.
int32_t TestHost::CallOtherSlot(uint32_t command, uint32_t instanceNumber) {
    return DriverEntry(instanceNumber, command, &context_, &otherSlot_, "grl40-test.ini");
}

int32_t TestHost::TimedCall(uint32_t command, uint32_t* elapsedMs) {
    const auto t0 = std::chrono::steady_clock::now();
    // Elapsed time comes from the steady clock and is truncated to whole milliseconds, so 1499.9
    // ms reports 1499.
    const int32_t result = Call(command);
    *elapsedMs = static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0)
            .count());
    return result;
}

uint16_t TestHost::InputWord() const {
    uint16_t word = 0;
    // Input i becomes bit i of the word. For example, inputs 0 and 2 on give 0x0005.
    for (uint32_t i = 0; i < 16; ++i) {
        if (Input(i)) word = static_cast<uint16_t>(word | (1u << i));
    }
    return word;
}

grl40sim::BoxSimulator& TestHost::AddBox(int port, grl40sim::ReplyMode mode, uint16_t inputs) {
    grl40sim::SimConfig config;
    config.comDir = comDir_;
    config.portNumber = port;
    config.mode = mode;
    config.inputs = inputs;
    auto box = std::make_unique<grl40sim::BoxSimulator>(config);
    std::string error;
    if (!box->Start(&error)) throw std::runtime_error("simulator: " + error);
    // operator[] creates the entry or reuses one for the same port. Assigning to it destroys any
    // box already started on that port.
    auto& placed = boxes_[port];
    placed = std::move(box);
    return *placed;
}

std::string TestHost::DescribeBoxes() const {
    std::string text;
    for (const auto& [port, box] : boxes_) {
        const grl40sim::SimCounters c = box->Counters();
        text += "COM" + std::to_string(port) + ": requests " + std::to_string(c.requests) +
                ", replies " + std::to_string(c.replies) + ", bytes sent " +
                std::to_string(c.bytesSent) + ", stale bytes " + std::to_string(c.staleBytes) +
                ", bad frames " + std::to_string(c.badFrames) + ", last outputs " +
                std::to_string(c.lastOutputs) + "\n";
    }
    return text;
}

bool TestHost::InputIndex(uint32_t index) const {
    return index >= kInputBase && index < kInputBase + context_.tableSizes[framework::InputBits];
}

bool TestHost::OutputIndex(uint32_t index) const {
    return index >= kOutputBase && index < kOutputBase + context_.tableSizes[framework::OutputBits];
}

int32_t TestHost::SetBit(uint32_t index, uint32_t value) {
    // With no host or an index outside the inputs, nothing is stored. A fault is counted only when
    // a host exists, and 0 is returned either way.
    if (current_ == nullptr || !current_->InputIndex(index)) {
        if (current_ != nullptr) ++current_->faults_;
        return 0;
    }
    // Only the lowest bit is kept, so a value of 2 stores 0.
    current_->bits_[index] = static_cast<uint8_t>(value & 1u);
    return 0;
}

uint32_t TestHost::SetBits8(uint32_t index, uint32_t byte) {
    // Bit i of byte goes to index + i, lowest bit first, and the next free index is returned (100
    // gives 108). Each bit is checked separately, so a byte that runs past the end stores its
    // in-range bits and counts one fault per bit beyond it.
    for (uint32_t i = 0; i < 8; ++i) SetBit(index + i, (byte >> i) & 1u);
    return index + 8;
}

int32_t TestHost::GetBit(uint32_t index, uint8_t* out) {
    // A read outside the outputs yields 0 in *out when out is given, and counts a fault when a
    // host exists.
    if (current_ == nullptr || out == nullptr || !current_->OutputIndex(index)) {
        if (current_ != nullptr) ++current_->faults_;
        if (out != nullptr) *out = 0;
        return 0;
    }
    *out = current_->bits_[index];
    return 0;
}

uint32_t TestHost::GetBits8(uint32_t index, uint8_t* out) {
    uint8_t byte = 0;
    for (uint32_t i = 0; i < 8; ++i) {
        uint8_t bit = 0;
        GetBit(index + i, &bit);
        // GetBits8 treats any non-zero byte from GetBit as an on bit.
        if (bit != 0) byte = static_cast<uint8_t>(byte | (1u << i));
    }
    if (out != nullptr) *out = byte;
    return index + 8;
}

// Counts the entries in /proc/self/fd whose link target equals path exactly. It returns -1 when
// that directory cannot be opened, and 0 for an empty path without looking.
int OpenDescriptors(const std::string& path) {
    if (path.empty()) return 0;
    int count = 0;
    DIR* dir = opendir("/proc/self/fd");
    if (dir == nullptr) return -1;
    while (dirent* entry = readdir(dir)) {
        char target[512];
        const std::string link = std::string("/proc/self/fd/") + entry->d_name;
        // readlink does not add a terminator, so one byte is left free for the '\0' written after
        // it. Entries that are not links, such as "." and "..", fail here and are skipped.
        const ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
        if (n <= 0) continue;
        target[n] = '\0';
        if (path == target) ++count;
    }
    closedir(dir);
    return count;
}

bool DriverHoldsPort(const grl40sim::BoxSimulator& box) {
    // The threshold is more than one because the simulator keeps one descriptor on its slave path
    // itself.
    return OpenDescriptors(box.SlavePath()) > 1;
}

}  // namespace grl40test
