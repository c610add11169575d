// What the stand-in's tests share: a fixture that starts from a reset
// stand-in with logging on and the library open, and one way to make a
// transfer call that checks the status written equals the status returned.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "applicom.h"

namespace applicomtest {

// A buffer larger than any call may fill, its words beyond the call's data
// holding a sentinel so that a test sees every word a call wrote.
inline constexpr size_t kBufferWords = APPLICOM_MAX_CALL_WORDS + 8;
inline constexpr uint16_t kSentinel = 0xEEEE;
using Buffer = std::array<uint16_t, kBufferWords>;

inline Buffer SentinelBuffer() {
    Buffer buffer;
    buffer.fill(kSentinel);
    return buffer;
}

struct Request {
    uint16_t channel = 0;
    uint16_t equipment = 5;
    uint16_t count = 1;
    uint32_t address = 0;
};

// Calls fn with the request's fields by address; answers the status and
// leaves the count as the call handed it back in request.count.
inline uint16_t Call(ApplicomTransferFn fn, Request& request, uint16_t* buffer) {
    uint16_t status = 0xFFFF;
    const int returned =
        fn(&request.channel, &request.equipment, &request.count, &request.address, buffer, &status);
    EXPECT_EQ(returned, status) << "the return value is the status";
    return status;
}

inline uint16_t Open() {
    uint16_t status = 0xFFFF;
    initbus(&status);
    return status;
}

class ApplicomTest : public ::testing::Test {
protected:
    void SetUp() override {
        applicom_sim_reset();
        ASSERT_EQ(applicom_sim_configure("log on\n"), 0);
        ASSERT_EQ(Open(), APPLICOM_STATUS_OK);
    }

    static void Configure(const std::string& text) {
        ASSERT_EQ(applicom_sim_configure(text.c_str()), 0) << applicom_sim_last_error();
    }

    static ApplicomSimCall LastCall() {
        ApplicomSimCall call{};
        EXPECT_EQ(applicom_sim_log_entry(applicom_sim_log_size() - 1, &call), 1);
        return call;
    }
};

}  // namespace applicomtest
