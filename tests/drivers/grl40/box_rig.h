// The grl40 driver under the test host (tests/support), with simulated boxes
// on pseudo-terminals in a private COM directory (TERVOLAN_COM_DIR). The host
// declares 16 inputs and 15 outputs unless told otherwise; any bit function
// call outside them is a fault.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "box_simulator.h"
#include "test_host.h"

namespace grl40test {

class BoxRig {
public:
    static constexpr uint32_t kInstance = 7;

    explicit BoxRig(uint16_t inputCount = 16, uint16_t outputCount = 15);
    ~BoxRig();
    BoxRig(const BoxRig&) = delete;
    BoxRig& operator=(const BoxRig&) = delete;

    // DriverEntry for instance kInstance, or for another instance number.
    int32_t Call(uint32_t command) { return host_.Call(kInstance, command); }
    int32_t CallOtherSlot(uint32_t command, uint32_t instanceNumber) {
        return host_.Call(instanceNumber, command);
    }
    // The same, timed in milliseconds.
    int32_t TimedCall(uint32_t command, uint32_t* elapsedMs);

    bool Input(uint32_t n) const { return host_.Input(n); }
    void SetInput(uint32_t n, bool on) { host_.SetInput(n, on); }
    uint16_t InputWord() const;  // inputs 0-15, input 15 in bit 15
    bool LinkBit() const { return Input(15); }
    // The byte that getBit hands back for output n (any non-zero value is on).
    void SetOutputByte(uint32_t n, uint8_t value) { host_.SetOutputByte(n, value); }

    // Faults the host saw (bit functions outside its tables, guard bytes).
    uint64_t Faults();
    // The boxes' counters and the host's faults, for failure messages.
    std::string Describe();
    const std::string& ComDir() const { return comDir_; }

    // A simulated box on COM<port> of this rig's COM directory.
    grl40sim::BoxSimulator& AddBox(int port, grl40sim::ReplyMode mode = grl40sim::ReplyMode::Normal,
                                   uint16_t inputs = 0);

private:
    testsupport::TempDir comFolder_{"grl40_com"};
    std::string comDir_;
    testsupport::TestHost host_;
    std::map<int, std::unique_ptr<grl40sim::BoxSimulator>> boxes_;
};

// Descriptors of this process open on path (the simulator holds one itself).
int OpenDescriptors(const std::string& path);
// True when the driver holds the box's port open.
bool DriverHoldsPort(const grl40sim::BoxSimulator& box);

}  // namespace grl40test
