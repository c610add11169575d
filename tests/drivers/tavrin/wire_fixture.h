// A pseudo-terminal linked as COM3 of a private directory, opened by the
// driver's port layer; the test plays the slave on the other side.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "pty_link.h"
#include "tavrin_instance.h"
#include "test_host.h"

namespace tavrintest {

class WireTest : public ::testing::Test {
protected:
    static constexpr int32_t kPort = 3;
    static constexpr uint16_t kErrorWord = 10;
    static constexpr uint16_t kUntouched = 0x5555;

    void SetUp() override;
    void TearDown() override;

    // Waits until the driver's side holds at least count bytes.
    bool WaitWaiting(uint32_t count, int limitMs = 1000);
    // An instance on kPort with error words 10 and 11 (both kUntouched).
    void ResetInstance();
    void ClearLists();
    framework::DriverInstance* Driver() {
        return reinterpret_cast<framework::DriverInstance*>(&instance_);
    }
    // One step for command, once the line is silent; true when it sent a
    // frame.
    bool Step(uint32_t command = 3);

    std::string dir_;
    std::unique_ptr<modbussim::PtyLink> link_;
    testsupport::TestHost host_{{.inputs = 64, .outputs = 64, .words = 64}};
    tavrin::TavrinInstance instance_{};
};

// The normal reply of a conforming slave (registers read as value base + i).
std::vector<uint8_t> NormalReply(const std::vector<uint8_t>& request, uint16_t base = 0x0100);
std::vector<uint8_t> WithCrc(std::vector<uint8_t> bytes);

}  // namespace tavrintest
