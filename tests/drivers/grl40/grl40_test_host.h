// A minimal host for the grl40 tests: one HostContext whose bit functions
// work on a byte per host bit, one DriverSlot, and a temporary COM directory
// (TERVOLAN_COM_DIR) where simulated boxes put their links. Any bit function
// call outside the 16 inputs and 15 outputs that the host declares is counted
// as a fault.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "box_simulator.h"
#include "framework/driver.h"
#include "framework/host_abi.h"

namespace grl40test {

class TestHost {
public:
    static constexpr uint32_t kInputBase = 100;
    static constexpr uint32_t kOutputBase = 200;
    static constexpr uint32_t kBitSpace = 256;
    static constexpr uint32_t kInstance = 7;

    explicit TestHost(uint16_t inputCount = 16, uint16_t outputCount = 15);
    ~TestHost();
    TestHost(const TestHost&) = delete;
    TestHost& operator=(const TestHost&) = delete;

    // DriverEntry for this host's instance (or another slot with its own number).
    int32_t Call(uint32_t command);
    int32_t CallOtherSlot(uint32_t command, uint32_t instanceNumber);
    // The same, timed in milliseconds.
    int32_t TimedCall(uint32_t command, uint32_t* elapsedMs);

    bool Input(uint32_t n) const { return bits_[kInputBase + n] != 0; }
    void SetInput(uint32_t n, uint8_t value) { bits_[kInputBase + n] = value; }
    uint16_t InputWord() const;  // inputs 0-15, input 15 in bit 15
    bool LinkBit() const { return Input(15); }
    // The byte that getBit hands back for output n (any non-zero value is on).
    void SetOutputByte(uint32_t n, uint8_t value) { bits_[kOutputBase + n] = value; }

    uint32_t Faults() const { return faults_; }
    // The boxes' counters, for failure messages.
    std::string DescribeBoxes() const;
    const std::string& ComDir() const { return comDir_; }

    // A simulated box on COM<port> of this host's COM directory.
    grl40sim::BoxSimulator& AddBox(int port, grl40sim::ReplyMode mode = grl40sim::ReplyMode::Normal,
                                   uint16_t inputs = 0);

private:
    static TestHost* current_;
    static int32_t TV_CDECL SetBit(uint32_t index, uint32_t value);
    static uint32_t TV_CDECL SetBits8(uint32_t index, uint32_t byte);
    static int32_t TV_CDECL GetBit(uint32_t index, uint8_t* out);
    static uint32_t TV_CDECL GetBits8(uint32_t index, uint8_t* out);
    bool InputIndex(uint32_t index) const;
    bool OutputIndex(uint32_t index) const;

    framework::HostContext context_{};
    framework::DriverSlot slot_{};
    framework::DriverSlot otherSlot_{};
    uint8_t bits_[kBitSpace]{};
    uint32_t faults_ = 0;
    std::string comDir_;
    std::map<int, std::unique_ptr<grl40sim::BoxSimulator>> boxes_;
};

// Descriptors of this process open on path (the simulator holds one itself).
int OpenDescriptors(const std::string& path);
// True when the driver holds the box's port open.
bool DriverHoldsPort(const grl40sim::BoxSimulator& box);

}  // namespace grl40test
