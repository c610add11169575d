// RangeCheck.
#include "framework/range_check.h"

#include <gtest/gtest.h>

#include "framework/driver.h"
#include "test_host.h"

namespace {

using framework::HostContext;
using framework::RangeCheck;

HostContext Sizes(uint32_t online) {
    HostContext context{};
    context.online = online;
    for (uint16_t k = 0; k < 8; ++k) context.tableSizes[k] = static_cast<uint16_t>(100 + k);
    context.tableSizes[0] = 16;
    return context;
}

struct Case {
    uint32_t online, first, count, kind;
    int32_t expected;
};

TEST(RangeCheckTest, Table) {
    const Case cases[] = {
        // online 0 accepts anything, kind 3 and kinds beyond 7 included
        {0, 0, 0, 0, 1},
        {0, 60000, 60000, 0, 1},
        {0, 1, 1, 3, 1},
        {0, 1, 1, 8, 1},
        {0, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 1},
        // online 1, tableSizes[0] = 16
        {1, 8, 8, 0, 1},
        {1, 9, 8, 0, 0},
        {1, 0, 0, 0, 1},
        {1, 0, 16, 0, 1},
        {1, 0, 17, 0, 0},
        {1, 16, 0, 0, 1},  // an empty run at the end is accepted
        {1, 17, 0, 0, 0},
        // kinds 3 and above 7 are refused
        {1, 0, 0, 3, 0},
        {1, 0, 0, 8, 0},
        {1, 0, 0, 0xFFFFFFFF, 0},
        // other kinds against their own sizes (kind k: 100 + k)
        {1, 100, 1, 1, 1},
        {1, 100, 2, 1, 0},
        {1, 0, 102, 2, 1},
        {1, 0, 104, 4, 1},
        {1, 1, 104, 4, 0},
        {1, 0, 107, 7, 1},
        {1, 0, 108, 7, 0},
        // low 16 bits only: 65536 more than 5 counts as 5
        {1, 65536 + 5, 3, 0, 1},
        {1, 65536 + 5, 12, 0, 0},
        {1, 5, 65536 + 3, 0, 1},
        // the sum is not cut to 16 bits: 65535 + 2 exceeds every size
        {1, 65535, 2, 0, 0},
        // any non-zero online compares
        {2, 9, 8, 0, 0},
        {2, 8, 8, 0, 1},
        {0xFFFFFFFF, 9, 8, 0, 0},
    };
    for (const Case& c : cases) {
        const HostContext context = Sizes(c.online);
        EXPECT_EQ(RangeCheck(&context, c.first, c.count, c.kind), c.expected)
            << "online " << c.online << " first " << c.first << " count " << c.count << " kind "
            << c.kind;
    }
}

TEST(RangeCheckTest, FullSizes) {
    HostContext context = Sizes(1);
    context.tableSizes[4] = 65535;
    EXPECT_EQ(RangeCheck(&context, 65535, 0, 4), 1);
    EXPECT_EQ(RangeCheck(&context, 65534, 1, 4), 1);
    EXPECT_EQ(RangeCheck(&context, 65535, 1, 4), 0);
}

TEST(RangeCheckTest, NullContextRefuses) { EXPECT_EQ(RangeCheck(nullptr, 0, 0, 0), 0); }

TEST(RangeCheckTest, CurrentContextOverload) {
    framework::LibraryLoaded(nullptr);
    HostContext context = Sizes(1);
    testsupport::UseParameterFile(nullptr, &context);
    EXPECT_EQ(RangeCheck(8, 8, 0), 1);
    EXPECT_EQ(RangeCheck(9, 8, 0), 0);
    context.online = 0;
    EXPECT_EQ(RangeCheck(9, 8, 3), 1);
    testsupport::UseParameterFile(nullptr, nullptr);
    EXPECT_EQ(RangeCheck(0, 0, 0), 0);
}

}  // namespace
