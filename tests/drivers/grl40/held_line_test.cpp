// grl40 on a line whose transmission is held back (flow control kept from
// before the driver opened the port): every byte's hand-over is bounded, so
// Start, the cycle and Stop all return, and the link bit tells the outcome.
// The hold is the terminal's own output stop (TCOOFF) on a pseudo-terminal:
// a write to it then waits, as a write to a port held by its handshake does.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <termios.h>
#include <unistd.h>

#include <iostream>
#include <string>

#include "box_link.h"
#include "box_rig.h"
#include "pty_com_link.h"

namespace {

using framework::DriverCommand;
using grl40test::BoxRig;
using grl40test::DriverHoldsPort;

// Holds the transmission of a terminal until destroyed.
class HeldLine {
public:
    // A line of its own, reachable as linkPath, with nobody at the other end.
    explicit HeldLine(const std::string& linkPath) {
        if (own_.Open(linkPath)) Hold(own_.Slave());
    }
    // The line of an existing terminal (a simulated box's).
    struct Existing {};
    HeldLine(Existing, const std::string& path) {
        opened_ = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        if (opened_ >= 0) Hold(opened_);
    }
    ~HeldLine() {
        if (held_ >= 0) tcflow(held_, TCOON);
        if (opened_ >= 0) close(opened_);
    }
    HeldLine(const HeldLine&) = delete;
    HeldLine& operator=(const HeldLine&) = delete;
    bool Held() const { return held_ >= 0; }

private:
    void Hold(int descriptor) {
        if (tcflow(descriptor, TCOOFF) == 0) held_ = descriptor;
    }
    ptycom::PtyComLink own_;
    int opened_ = -1;
    int held_ = -1;
};

class Grl40HeldLine : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(host_.Call(DriverCommand::CreateDefault), 0); }
    void TearDown() override {
        if (HasFailure()) std::cerr << host_.Describe();
        host_.Call(DriverCommand::Stop);
        host_.Call(DriverCommand::Close);
        EXPECT_EQ(host_.Faults(), 0u) << host_.Describe();
    }
    BoxRig host_;
};

TEST_F(Grl40HeldLine, AProbeOnAHeldPortGivesUpAndFindsTheBoxOnTheOther) {
    HeldLine com1(ptycom::ComLinkPath(host_.ComDir(), 1));
    ASSERT_TRUE(com1.Held());
    auto& box = host_.AddBox(2);
    uint32_t elapsed = 0;
    // COM1: two bounded hand-overs and the reply's 500 ms; then COM2 answers.
    EXPECT_EQ(host_.TimedCall(DriverCommand::Start, &elapsed), 0);
    EXPECT_LT(elapsed, 2000u);
    EXPECT_GE(elapsed, grl40::kReplyTimeoutMs);
    EXPECT_TRUE(DriverHoldsPort(box));
}

TEST_F(Grl40HeldLine, TheCycleAndStopReturnWhenTheBoxLineIsHeld) {
    auto& box = host_.AddBox(1, grl40sim::ReplyMode::Normal, 0x0005);
    ASSERT_EQ(host_.Call(DriverCommand::Start), 0);
    ASSERT_EQ(host_.Call(DriverCommand::ReadInputs), 0);
    EXPECT_TRUE(host_.LinkBit());

    {
        HeldLine held(HeldLine::Existing{}, ptycom::ComLinkPath(host_.ComDir(), 1));
        ASSERT_TRUE(held.Held());
        uint32_t elapsed = 0;
        EXPECT_EQ(host_.TimedCall(DriverCommand::WriteOutputs, &elapsed), 0);
        EXPECT_LT(elapsed, 2000u);
        EXPECT_EQ(host_.Call(DriverCommand::ReadInputs), 0);
        EXPECT_FALSE(host_.LinkBit());
        EXPECT_TRUE(host_.Input(0));  // the inputs keep their values
        EXPECT_EQ(host_.TimedCall(DriverCommand::ClearOutputs, &elapsed), 0);
        EXPECT_LT(elapsed, 2000u);
        EXPECT_EQ(host_.TimedCall(DriverCommand::Stop, &elapsed), 0);
        EXPECT_LT(elapsed, 2000u);
    }
    EXPECT_FALSE(DriverHoldsPort(box));
}

}  // namespace
