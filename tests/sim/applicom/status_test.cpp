// Statuses: the bus opening and closing, a closed library, absent channels
// and equipment, addresses and counts out of range, BCD, scripted failures
// and counts handed back. A failing call writes nothing into the buffer or
// the memory.
#include <vector>

#include "applicom_fixture.h"

namespace applicomtest {
namespace {

// Copies the simulator's bus counters into a value, so the snapshot does not change when later
// calls move the counters.
ApplicomSimBus Bus() {
    ApplicomSimBus bus{};
    applicom_sim_bus(&bus);
    return bus;
}

// The status starts at 0xFFFF so that a call which never writes it would show. The helper returns
// the status that exitbus wrote, not exitbus's return value.
uint16_t Close() {
    uint16_t status = 0xFFFF;
    exitbus(&status);
    return status;
}

// The script makes the first four initbus calls answer 45, 47, 12 and 0 in turn. The fifth call,
// past the script, answers 0 as well. Only the two calls that answered 0 count as succeeded and
// raise openDepth. Two exitbus calls are therefore needed before the bus reports itself balanced.
TEST(ApplicomBusTest, InitbusAnswersItsScriptedStatusesInTurn) {
    applicom_sim_reset();
    ASSERT_EQ(applicom_sim_configure("initbus 45 47 12 0\n"), 0);
    for (int expected : {45, 47, 12, 0, 0}) EXPECT_EQ(Open(), expected);
    const ApplicomSimBus bus = Bus();
    EXPECT_EQ(bus.initCalls, 5u);
    EXPECT_EQ(bus.initSucceeded, 2u);
    EXPECT_EQ(bus.openDepth, 2u);
    EXPECT_EQ(applicom_sim_bus_balanced(), 0);
    EXPECT_EQ(Close(), 0);
    EXPECT_EQ(Close(), 0);
    EXPECT_EQ(applicom_sim_bus_balanced(), 1);
}

// A failing exitbus (status 3) leaves openDepth at 1, so a second exitbus is still needed. An
// exitbus made while nothing is open answers NOT_OPEN, is counted in exitWhileClosed and leaves
// the bus unbalanced for good.
TEST(ApplicomBusTest, AFailingExitbusLeavesTheLibraryOpen) {
    applicom_sim_reset();
    ASSERT_EQ(applicom_sim_configure("exitbus 3 0\n"), 0);
    ASSERT_EQ(Open(), 0);
    EXPECT_EQ(Close(), 3);
    EXPECT_EQ(Bus().openDepth, 1u);
    EXPECT_EQ(applicom_sim_bus_balanced(), 0);
    EXPECT_EQ(Close(), 0);
    EXPECT_EQ(applicom_sim_bus_balanced(), 1);
    // One exitbus too many.
    EXPECT_EQ(Close(), APPLICOM_STATUS_NOT_OPEN);
    EXPECT_EQ(Bus().exitWhileClosed, 1u);
    EXPECT_EQ(applicom_sim_bus_balanced(), 0);
}

// Here initbus answers 47, so the library never opens. A transfer then answers NOT_OPEN without
// touching the sentinel buffer, and watchdog is refused the same way.
TEST(ApplicomBusTest, NothingAnswersWhileTheLibraryIsClosed) {
    applicom_sim_reset();
    ASSERT_EQ(applicom_sim_configure("initbus 47\n"), 0);
    ASSERT_EQ(Open(), 47);
    Buffer buffer = SentinelBuffer();
    Request request;
    EXPECT_EQ(Call(readword, request, buffer.data()), APPLICOM_STATUS_NOT_OPEN);
    EXPECT_EQ(buffer[0], kSentinel);
    uint16_t channel = 0;
    uint16_t status = 0;
    EXPECT_EQ(watchdog(&channel, buffer.data(), &status), APPLICOM_STATUS_NOT_OPEN);
}

// One refused call. why names the test case, scenario is the configuration text given to
// Configure, fn is the transfer function, request holds the call's arguments and status is the
// status it must answer.
struct Refusal {
    const char* why;
    const char* scenario;
    ApplicomTransferFn fn;
    Request request;
    uint16_t status;
};

class RefusalTest : public ApplicomTest, public ::testing::WithParamInterface<Refusal> {};

TEST_P(RefusalTest, TheCallAnswersItsStatusAndMovesNothing) {
    const Refusal& refusal = GetParam();
    // Something to see in the memory and in the buffer if either were touched.
    const uint16_t channel = refusal.request.channel % 32;
    const uint16_t equipment = refusal.request.equipment % 256;
    std::vector<uint16_t> words(4096, 0x1111);
    ASSERT_EQ(applicom_sim_poke(channel, equipment, "word", 0, 4096, words.data()), 0);
    Configure(refusal.scenario);
    // The baseline is read again after Configure, so it includes anything the scenario stored. The
    // notBcd scenario, for example, stores 10000 at word 3.
    ASSERT_EQ(applicom_sim_peek(channel, equipment, "word", 0, 4096, words.data()), 0);
    Buffer buffer = SentinelBuffer();
    Request request = refusal.request;
    // A refused call must leave all of these unchanged: the buffer's first word, the count handed
    // back, all 4096 words of memory, and the status recorded for the last call.
    EXPECT_EQ(Call(refusal.fn, request, buffer.data()), refusal.status);
    EXPECT_EQ(buffer[0], kSentinel);
    EXPECT_EQ(request.count, refusal.request.count);
    std::vector<uint16_t> after(4096);
    ASSERT_EQ(applicom_sim_peek(channel, equipment, "word", 0, 4096, after.data()), 0);
    EXPECT_EQ(after, words);
    EXPECT_EQ(LastCall().status, refusal.status);
}

// The cases mark several limits. The word area ends at address 4096, so 4000 + 97 = 4097 is
// refused. The address 0xFFFFFFFF + 2 wraps to 1 in 32 bits and must still be refused. A zero
// count is still checked against its address, and packed bytes end at 2048. The counts 1025 words,
// 16385 bits and 513 doubles are each one past the largest count allowed.
INSTANTIATE_TEST_SUITE_P(
    Statuses, RefusalTest,
    ::testing::Values(
        Refusal{"channel32", "", readword, {.channel = 32}, APPLICOM_STATUS_NO_CHANNEL},
        Refusal{"channelAbsent",
                "channel 4 absent",
                writeword,
                {.channel = 4},
                APPLICOM_STATUS_NO_CHANNEL},
        Refusal{"equipment256", "", readword, {.equipment = 256}, APPLICOM_STATUS_NO_ANSWER},
        Refusal{"equipmentAbsent",
                "absent 0 5",
                writeword,
                {.equipment = 5},
                APPLICOM_STATUS_NO_ANSWER},
        Refusal{"channelAllAbsent",
                "absent 1 *",
                readword,
                {.channel = 1, .equipment = 200},
                APPLICOM_STATUS_NO_ANSWER},
        Refusal{"addressBeyond",
                "",
                readword,
                {.count = 1, .address = 4096},
                APPLICOM_STATUS_ADDRESS_RANGE},
        Refusal{"endBeyond",
                "",
                writeword,
                {.count = 97, .address = 4000},
                APPLICOM_STATUS_ADDRESS_RANGE},
        Refusal{"addressWraps",
                "",
                writeword,
                {.count = 2, .address = 0xFFFFFFFF},
                APPLICOM_STATUS_ADDRESS_RANGE},
        Refusal{"emptyBeyond",
                "",
                readword,
                {.count = 0, .address = 4096},
                APPLICOM_STATUS_ADDRESS_RANGE},
        Refusal{"packbyteBeyond",
                "",
                readpackbyte,
                {.count = 1, .address = 2048},
                APPLICOM_STATUS_ADDRESS_RANGE},
        Refusal{"wordsTooMany", "", writeword, {.count = 1025}, APPLICOM_STATUS_COUNT_TOO_LARGE},
        Refusal{"bitsTooMany", "", readpackbit, {.count = 16385}, APPLICOM_STATUS_COUNT_TOO_LARGE},
        Refusal{"doublesTooMany", "", readdword, {.count = 513}, APPLICOM_STATUS_COUNT_TOO_LARGE},
        Refusal{
            "notBcd", "set 0 5 word 3 10000", readwordbcd, {.count = 4}, APPLICOM_STATUS_NOT_BCD},
        Refusal{"scripted", "fail writeword 0 5 77", writeword, {.count = 3}, 77},
        Refusal{"scriptedAnyFunction", "fail * 0 * 12", readword, {.count = 3}, 12}),
    [](const ::testing::TestParamInfo<Refusal>& refusal) {
        // The why text becomes the test's parameter name, so each must be unique and made only of
        // identifier characters.
        return std::string(refusal.param.why);
    });

TEST_F(ApplicomTest, AWriteOfAWordThatIsNotBcdStoresNothing) {
    // 0x00A0 holds the nibble A, which is not a BCD digit. Its neighbours 0x0001 and 0x0002 are
    // valid BCD. The whole write is still refused, so none of them reaches channel 0, equipment 5.
    uint16_t sent[3] = {0x0001, 0x00A0, 0x0002};
    Request request{.count = 3};
    EXPECT_EQ(Call(writewordbcd, request, sent), APPLICOM_STATUS_NOT_BCD);
    uint16_t stored[3] = {9, 9, 9};
    ASSERT_EQ(applicom_sim_peek(0, 5, "word", 0, 3, stored), 0);
    EXPECT_EQ(stored[0], 0);
    EXPECT_EQ(stored[2], 0);
}

TEST_F(ApplicomTest, ANullArgumentIsRefused) {
    // Each readword below leaves out one pointer. When the status pointer is present, it also
    // receives BAD_ARGUMENT. The sentinel shows that nothing was copied.
    uint16_t channel = 0, equipment = 5, count = 1, status = 0xFFFF;
    uint32_t address = 0;
    uint16_t buffer[1] = {kSentinel};
    EXPECT_EQ(readword(&channel, &equipment, &count, &address, nullptr, &status),
              APPLICOM_STATUS_BAD_ARGUMENT);
    EXPECT_EQ(status, APPLICOM_STATUS_BAD_ARGUMENT);
    EXPECT_EQ(readword(&channel, nullptr, &count, &address, buffer, &status),
              APPLICOM_STATUS_BAD_ARGUMENT);
    EXPECT_EQ(readword(&channel, &equipment, &count, &address, buffer, nullptr),
              APPLICOM_STATUS_BAD_ARGUMENT);
    EXPECT_EQ(buffer[0], kSentinel);
    EXPECT_EQ(initbus(nullptr), APPLICOM_STATUS_BAD_ARGUMENT);
}

TEST_F(ApplicomTest, AScriptedFailureFiresEveryNthMatchingCall) {
    // "every 3" fails the third and sixth matching calls, so the seven calls give 0, 0, 77, 0, 0,
    // 77, 0.
    Configure("fail readword 0 5 77 every 3\n");
    const uint16_t value = 42;
    ASSERT_EQ(applicom_sim_poke(0, 5, "word", 0, 1, &value), 0);
    std::vector<uint16_t> statuses;
    for (int i = 0; i < 7; ++i) {
        Buffer buffer = SentinelBuffer();
        Request request;
        statuses.push_back(Call(readword, request, buffer.data()));
        // A successful call hands back the 42 poked above. A failed call leaves the sentinel in
        // place.
        EXPECT_EQ(buffer[0], statuses.back() == 0 ? 42 : kSentinel);
        // Neither another equipment nor another function counts.
        Request other{.equipment = 6};
        EXPECT_EQ(Call(readword, other, buffer.data()), 0);
        Request otherFunction;
        EXPECT_EQ(Call(readiword, otherFunction, buffer.data()), 0);
    }
    EXPECT_EQ(statuses, (std::vector<uint16_t>{0, 0, 77, 0, 0, 77, 0}));
}

TEST_F(ApplicomTest, AScriptedCountIsHandedBackWithoutMoreData) {
    // A scripted count replaces the count handed back to the caller. It does not change how many
    // words move: 2 words are read, yet request.count comes back as 2000. LastCall keeps both
    // numbers.
    Configure("count readword 0 5 2000\ncount readpackbit 0 5 9 every 2\n");
    const uint16_t words[2] = {7, 8};
    ASSERT_EQ(applicom_sim_poke(0, 5, "word", 0, 2, words), 0);
    Buffer buffer = SentinelBuffer();
    Request request{.count = 2};
    ASSERT_EQ(Call(readword, request, buffer.data()), 0);
    EXPECT_EQ(request.count, 2000);
    EXPECT_EQ(buffer[0], 7);
    EXPECT_EQ(buffer[1], 8);
    EXPECT_EQ(buffer[2], kSentinel) << "only the words of the count passed are written";
    const ApplicomSimCall call = LastCall();
    EXPECT_EQ(call.count, 2);
    EXPECT_EQ(call.countReturned, 2000);

    // every 2: the second call only.
    Request bits{.count = 3};
    ASSERT_EQ(Call(readpackbit, bits, buffer.data()), 0);
    EXPECT_EQ(bits.count, 3);
    ASSERT_EQ(Call(readpackbit, bits, buffer.data()), 0);
    EXPECT_EQ(bits.count, 9);
}

TEST_F(ApplicomTest, WatchdogIsRecordedPerChannel) {
    // Channel 6 is configured absent, and channel 40 lies beyond channel 31, so both answer
    // NO_CHANNEL. The per-channel count includes only accepted calls, and last holds the buffer
    // word of the latest one. The call count includes all five calls, refused ones too.
    Configure("channel 6 absent\n");
    uint16_t buffer[1] = {0x55AA};
    uint16_t status = 0xFFFF;
    for (uint16_t channel : std::initializer_list<uint16_t>{1, 1, 2}) {
        ASSERT_EQ(watchdog(&channel, buffer, &status), 0);
        EXPECT_EQ(status, 0);
    }
    uint16_t channel = 6;
    EXPECT_EQ(watchdog(&channel, buffer, &status), APPLICOM_STATUS_NO_CHANNEL);
    channel = 40;
    EXPECT_EQ(watchdog(&channel, buffer, &status), APPLICOM_STATUS_NO_CHANNEL);
    uint16_t last = 0;
    EXPECT_EQ(applicom_sim_watchdog_count(1, &last), 2u);
    EXPECT_EQ(last, 0x55AA);
    EXPECT_EQ(applicom_sim_watchdog_count(2, nullptr), 1u);
    EXPECT_EQ(applicom_sim_watchdog_count(6, nullptr), 0u);
    EXPECT_EQ(applicom_sim_call_count("watchdog"), 5u);
}

}  // namespace
}  // namespace applicomtest
