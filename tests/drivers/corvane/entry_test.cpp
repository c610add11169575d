// The handler table as the host reaches it through DriverEntry: the
// descriptor, the commands that do nothing, the table's capacity, and the
// load and save of both tables from the host's parameter file.
#include <cstring>
#include <string>

#include "corvane_rig.h"
#include "framework/driver.h"

namespace corvanetest {
namespace {

// An empty subclass, so these tests run under their own fixture name and use CorvaneRig's helpers:
// Create, Call, Calls and RecordOf.
class CorvaneEntry : public CorvaneRig {};

TEST_F(CorvaneEntry, DescriptorAndCommandsThatDoNothing) {
    const framework::DriverDescriptor& d = framework::Descriptor();
    EXPECT_EQ(d.recordSize, 6160);
    EXPECT_EQ(d.numberOffset, 4);
    EXPECT_EQ(d.capacity, 8);
    EXPECT_STREQ(d.helpFile, "CORVANE.HLP");
    const std::string help = framework::HelpPath();
    EXPECT_EQ(help.substr(help.size() - 11), "CORVANE.HLP");

    corvane::CorvaneInstance& record = Create(7);
    // CreateDefault leaves the record zero apart from the instance number.
    const auto* bytes = reinterpret_cast<const unsigned char*>(&record);
    for (size_t i = 0; i < sizeof record; ++i) {
        // Bytes 4 to 7 are skipped because the descriptor's numberOffset of 4 puts the instance
        // number there. Every other byte of the fresh record must be zero.
        if (i < 4 || i >= 8) {
            ASSERT_EQ(bytes[i], 0) << i;
        }
    }
    // Unary plus turns the field into a prvalue copy, so EXPECT_EQ, which binds its arguments by
    // reference, can take it.
    EXPECT_EQ(+record.instanceNumber, 7u);
    for (uint32_t command :
         {framework::Stop, framework::Reserved5, framework::Reserved6, framework::ReadInputs,
          framework::WriteOutputs, framework::ClearOutputs}) {
        EXPECT_EQ(Call(7, command), 0) << command;
    }
    EXPECT_EQ(Calls(nullptr), 0u);
    EXPECT_EQ(Call(7, framework::Close), 0);
    EXPECT_EQ(framework::LiveCount(), 0u);
}

// Eight creations match the descriptor's capacity of 8. A ninth instance number is refused with
// -1, and the live count stays at eight.
TEST_F(CorvaneEntry, EightInstancesAtMost) {
    for (uint32_t n = 1; n <= 8; ++n) Create(n);
    EXPECT_EQ(Call(9, framework::CreateDefault), -1);
    EXPECT_EQ(framework::LiveCount(), 8u);
}

TEST_F(CorvaneEntry, LoadAndSaveThroughTheHost) {
    testsupport::WriteText(host_.ParameterFile(),
                           "[halbrun_drvio]\r\n"
                           "corvane_pc32_read_3_0=10,0,5,10,100,5,100,65535,0,5,200\r\n"
                           "corvane_pc32_read_3_1=10,0,5,10,100,5,10000,65535,0,5,200\r\n"
                           "corvane_pc32_write_3_4=12,1,0,1,0,5,7,1,2,65535,0\r\n"
                           "corvane_pc32_write_2_0=7,0,0,1,0,5,0,65535,0,65535,0\r\n");
    ASSERT_EQ(Call(3, framework::CreateAndLoad), 0);
    corvane::CorvaneInstance& record = RecordOf(3);
    EXPECT_EQ(+record.readRequests[0].function, 10);
    EXPECT_EQ(+record.readRequests[0].status.index, 200);
    // The second line's data names word 10000, one past the four-digit names. The request
    // therefore loads with function -1 rather than 10.
    EXPECT_EQ(+record.readRequests[1].function, -1);
    // Slot 0 of the write table stays empty: the only write_?_0 line belongs to instance 2.
    EXPECT_EQ(+record.writeRequests[0].function, 0);
    EXPECT_EQ(+record.writeRequests[4].function, 12);
    EXPECT_EQ(+record.writeRequests[4].trigger.kind, corvane::kOutputVariable);
    EXPECT_EQ(+record.ready, 0u);

    record.readRequests[2] = Request({.function = 1, .count = 16, .data = I(3)});
    ASSERT_EQ(Call(3, framework::SaveParameters), 0);
    // Saving keeps instance 3's accepted lines and instance 2's line in place and drops the
    // request that loaded invalid. The new read_3_2 line, data kind 0 index 3 (I(3)), is appended
    // at the end.
    EXPECT_EQ(testsupport::ReadText(host_.ParameterFile()),
              "[halbrun_drvio]\r\n"
              "corvane_pc32_read_3_0=10,0,5,10,100,5,100,65535,0,5,200\r\n"
              "corvane_pc32_write_3_4=12,1,0,1,0,5,7,1,2,65535,0\r\n"
              "corvane_pc32_write_2_0=7,0,0,1,0,5,0,65535,0,65535,0\r\n"
              "corvane_pc32_read_3_2=1,0,1,16,0,0,3,65535,0,65535,0\r\n");
}

}  // namespace
}  // namespace corvanetest
