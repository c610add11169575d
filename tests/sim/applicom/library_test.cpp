// The library as a driver reaches it: loaded by name at run time (natively
// the path of libapplicom.so, under Wine "APPLICOM.dll" from the program's
// directory), every call resolved by its undecorated name and called with
// its arguments by address (__stdcall on 32-bit Windows).
#include "platform/library.h"

#include <gtest/gtest.h>

#include <cstring>

#include "applicom.h"

#ifndef APPLICOM_LIBRARY
#error "APPLICOM_LIBRARY names the library as a driver loads it"
#endif

namespace {

// The card-library entry points a driver resolves by name.
constexpr const char* kCalls[] = {
    "initbus",       "exitbus",       "watchdog",       "readident",     "readpackbit",
    "readpackibit",  "readpackqbit",  "readpackbyte",   "readpackibyte", "readpackqbyte",
    "readbyte",      "readibyte",     "readqbyte",      "readword",      "readiword",
    "readqword",     "readwordbcd",   "readdword",      "readfword",     "writepackbit",
    "writepackqbit", "writepackbyte", "writepackqbyte", "writebyte",     "writeqbyte",
    "writeword",     "writeqword",    "writewordbcd",   "writedword",    "writefword"};

constexpr const char* kControl[] = {
    "applicom_sim_reset",          "applicom_sim_reset_from_environment",
    "applicom_sim_configure",      "applicom_sim_configure_file",
    "applicom_sim_last_error",     "applicom_sim_poke",
    "applicom_sim_peek",           "applicom_sim_set_logging",
    "applicom_sim_log_size",       "applicom_sim_log_entry",
    "applicom_sim_clear_log",      "applicom_sim_call_count",
    "applicom_sim_watchdog_count", "applicom_sim_bus",
    "applicom_sim_bus_balanced"};

class LibraryTest : public ::testing::Test {
protected:
    // Each test loads the library under the name a driver uses, and stops with the loader's
    // message if loading fails.
    void SetUp() override { ASSERT_TRUE(library_.Load(APPLICOM_LIBRARY)) << library_.Error(); }

    // Casts the raw symbol to the function type the caller names; a missing symbol stays null, so
    // callers check the result before calling it.
    template <typename Fn>
    Fn Resolve(const char* name) {
        return reinterpret_cast<Fn>(library_.Symbol(name));
    }

    platform::Library library_;
};

TEST_F(LibraryTest, EveryCallAndTheControlApiResolveByName) {
    for (const char* name : kCalls) EXPECT_NE(library_.Symbol(name), nullptr) << name;
    for (const char* name : kControl) EXPECT_NE(library_.Symbol(name), nullptr) << name;
    // Only the plain names are exported; "@24" is the decoration a 32-bit __stdcall export of six
    // 4-byte arguments would carry.
    EXPECT_EQ(library_.Symbol("readword@24"), nullptr);
    EXPECT_EQ(library_.Symbol("_readword@24"), nullptr);
}

TEST_F(LibraryTest, CallsByAddressRoundTripAndReportStatuses) {
    auto reset = Resolve<void (*)()>("applicom_sim_reset");
    auto open = Resolve<ApplicomBusFn>("initbus");
    auto close = Resolve<ApplicomBusFn>("exitbus");
    auto write = Resolve<ApplicomTransferFn>("writeword");
    auto read = Resolve<ApplicomTransferFn>("readword");
    auto writeFloat = Resolve<ApplicomTransferFn>("writefword");
    auto readFloat = Resolve<ApplicomTransferFn>("readfword");
    auto ident = Resolve<ApplicomIdentFn>("readident");
    auto tick = Resolve<ApplicomWatchdogFn>("watchdog");
    ASSERT_TRUE(reset && open && close && write && read && writeFloat && readFloat && ident &&
                tick);
    // Brings the instance back to its starting state, closed and with empty memory, whatever ran
    // before it in this process.
    reset();

    uint16_t status = 0xFFFF;
    uint16_t channel = 3, equipment = 12, count = 4;
    uint32_t address = 1000;
    uint16_t buffer[8] = {};
    // Before initbus, a read returns 40 and writes that same value to status, which is
    // APPLICOM_STATUS_NOT_OPEN.
    EXPECT_EQ(read(&channel, &equipment, &count, &address, buffer, &status), 40);
    EXPECT_EQ(status, APPLICOM_STATUS_NOT_OPEN);
    EXPECT_EQ(open(&status), 0);
    EXPECT_EQ(status, 0);

    // Many calls in a row: a caller and a callee that disagreed on who pops
    // the arguments would have wrecked the stack long before the end.
    for (uint16_t round = 0; round < 2000; ++round) {
        // The values change every round, so words left over from an earlier round cannot pass the
        // check.
        uint16_t sent[4] = {round, static_cast<uint16_t>(round + 1), 0xBEEF, 0x0102};
        status = 0xFFFF;
        ASSERT_EQ(write(&channel, &equipment, &count, &address, sent, &status), 0);
        ASSERT_EQ(status, 0);
        // The fifth word lies beyond the four that are read; it must keep 0x7777, showing that a
        // read writes exactly count words.
        uint16_t received[5] = {0, 0, 0, 0, 0x7777};
        ASSERT_EQ(read(&channel, &equipment, &count, &address, received, &status), 0);
        ASSERT_EQ(received[0], round);
        ASSERT_EQ(received[1], round + 1);
        ASSERT_EQ(received[2], 0xBEEF);
        ASSERT_EQ(received[3], 0x0102);
        ASSERT_EQ(received[4], 0x7777);
        // The count handed back by address stays 4.
        ASSERT_EQ(count, 4);
    }

    // Floats keep their bits in the 32-bit build too.
    const float values[2] = {3.25f, -1e-3f};
    uint16_t sentFloats[4];
    static_assert(sizeof values == sizeof sentFloats);
    // The floats' bits are copied into words as they are; two floats fill four words.
    std::memcpy(sentFloats, values, sizeof values);
    // The count is in floats, not words: 2 moves the four words above.
    count = 2;
    ASSERT_EQ(writeFloat(&channel, &equipment, &count, &address, sentFloats, &status), 0);
    uint16_t receivedFloats[4] = {};
    ASSERT_EQ(readFloat(&channel, &equipment, &count, &address, receivedFloats, &status), 0);
    EXPECT_EQ(0, std::memcmp(receivedFloats, values, sizeof values));
    EXPECT_EQ(receivedFloats[1], 0x4050);  // 3.25f = 0x40500000, high half second

    address = 4096;  // beyond the word area
    count = 1;
    EXPECT_EQ(read(&channel, &equipment, &count, &address, buffer, &status),
              APPLICOM_STATUS_ADDRESS_RANGE);
    EXPECT_EQ(status, APPLICOM_STATUS_ADDRESS_RANGE);

    uint16_t identity[APPLICOM_IDENT_WORDS] = {};
    // readident fills APPLICOM_IDENT_WORDS words: word 0 holds 'S' in its low byte and 'I' in its
    // high byte, and word 13 holds the equipment number.
    EXPECT_EQ(ident(&channel, &equipment, identity, &status), 0);
    EXPECT_EQ(identity[0], 'S' | 'I' << 8);
    EXPECT_EQ(identity[13], equipment);
    // watchdog takes only the channel, a buffer and the status.
    EXPECT_EQ(tick(&channel, buffer, &status), 0);

    EXPECT_EQ(close(&status), 0);
    EXPECT_EQ(status, 0);
    auto balanced = Resolve<int (*)()>("applicom_sim_bus_balanced");
    ASSERT_NE(balanced, nullptr);
    EXPECT_EQ(balanced(), 1);
}

}  // namespace
