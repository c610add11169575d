// grl40 on a line whose transmission is held back (flow control kept from
// before the driver opened the port): every byte's hand-over is bounded, so
// Start, the cycle and Stop all return, and the link bit tells the outcome.
// The hold is the terminal's own output stop (TCOOFF) on a pseudo-terminal:
// a write to it then waits, as a write to a port held by its handshake does.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <string>

#include "box_link.h"
#include "grl40_test_host.h"

namespace {

using framework::DriverCommand;
using grl40test::DriverHoldsPort;
using grl40test::TestHost;

// Holds the transmission of the terminal at `link` (a box's, or a line of its
// own when there is none) until destroyed.
class HeldLine {
public:
    // A line of its own, reachable as link, with nobody at the other end.
    explicit HeldLine(const std::string& link) : link_(link) {
        char name[256] = {};
        if (openpty(&master_, &slave_, name, nullptr, nullptr) != 0) return;
        termios raw{};
        tcgetattr(slave_, &raw);
        cfmakeraw(&raw);
        tcsetattr(slave_, TCSANOW, &raw);
        if (symlink(name, link.c_str()) != 0) return;
        held_ = tcflow(slave_, TCOOFF) == 0;
    }
    // The line of an existing terminal (a simulated box's).
    static HeldLine Existing(const std::string& path) { return HeldLine(path, 0); }
    ~HeldLine() {
        if (slave_ >= 0) {
            tcflow(slave_, TCOON);
            close(slave_);
        }
        if (master_ >= 0) {
            close(master_);
            unlink(link_.c_str());
        }
    }
    HeldLine(HeldLine&& other) noexcept
        : link_(other.link_), master_(other.master_), slave_(other.slave_), held_(other.held_) {
        other.master_ = other.slave_ = -1;
    }
    HeldLine(const HeldLine&) = delete;
    HeldLine& operator=(const HeldLine&) = delete;
    bool Held() const { return held_; }

private:
    HeldLine(const std::string& path, int) : link_(path) {
        slave_ = open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
        held_ = slave_ >= 0 && tcflow(slave_, TCOOFF) == 0;
    }
    std::string link_;
    int master_ = -1;
    int slave_ = -1;
    bool held_ = false;
};

class Grl40HeldLine : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(host_.Call(DriverCommand::CreateDefault), 0); }
    void TearDown() override {
        host_.Call(DriverCommand::Stop);
        host_.Call(DriverCommand::Close);
    }
    TestHost host_;
};

TEST_F(Grl40HeldLine, AProbeOnAHeldPortGivesUpAndFindsTheBoxOnTheOther) {
    HeldLine com1(host_.ComDir() + "/com1");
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
        HeldLine held = HeldLine::Existing(host_.ComDir() + "/com1");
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
