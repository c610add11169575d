/*
 * Supplies the fixture for in-process corvane driver tests. Each test starts from a freshly
 * selected card library, reset bus and applicom_sim_ state, with call logging switched on. Tests
 * build driver instances through the test host's commands and inspect the library's call log and
 * memory areas through applicom_sim_ functions. Ready fills an instance's request tables between
 * CreateDefault and Start, then clears the log so that a test sees only the calls it causes.
 * TearDown expects the host to report no faults.
 */
#include "corvane_rig.h"

#include <cstdlib>

#include "card_library.h"
#include "exchange_state.h"
#include "framework/driver.h"
#if defined(_WIN32)
#include "platform/message_auto_answer.h"
#endif

#ifndef APPLICOM_LIBRARY
#error "APPLICOM_LIBRARY names the stand-in as the driver loads it"
#endif

namespace corvanetest {

ExchangeRequest Request(const RequestDefinition& s) {
    // The brace order follows ExchangeRequest's field order (function, channel, equipment, count,
    // address, data, trigger, status), which differs from RequestDefinition's.
    return {s.function, s.channel, s.equipment, s.count, s.address, s.data, s.trigger, s.status};
}

testsupport::TestHostConfig DefaultHost() {
    // Designated initialisers must follow TestHostConfig's declaration order, or the code does not
    // compile.
    return {.inputs = 25, .outputs = 25, .words = 1000, .runState = framework::kRunStateRunning};
}

void UseCardLibrary(const char* path) {
#if defined(_WIN32)
    (void)path;  // always APPLICOM.dll, found next to the test
#else
    // The last argument, 1, overwrites any value already set. A null path selects the library
    // named by the APPLICOM_LIBRARY build macro.
    setenv("TERVOLAN_APPLICOM_LIBRARY", path != nullptr ? path : APPLICOM_LIBRARY, 1);
#endif
    corvane::card::ForgetLibrary();
}

CorvaneRig::CorvaneRig(const testsupport::TestHostConfig& config) : host_(config) {}

void CorvaneRig::SetUp() {
#if defined(_WIN32)
    // Start's message boxes are answered at once.
    platform::AutoAnswerMessages(platform::MessageAnswer::Ok, 10);
#endif
    // The library choice is reset first, so that every later step works with the default library.
    UseCardLibrary(nullptr);
    framework::LibraryLoaded(nullptr);
    corvane::ResetBusState();
    applicom_sim_reset();
    Configure("log on\n");
}

void CorvaneRig::TearDown() {
    ExpectClean();
#if defined(_WIN32)
    platform::AutoAnswerMessages(platform::MessageAnswer::Failed, 0);
#endif
}

corvane::CorvaneInstance& CorvaneRig::Create(uint32_t instance) {
    // EXPECT rather than ASSERT lets the test go on, so the record is still looked up and
    // returned.
    EXPECT_EQ(Call(instance, framework::CreateDefault), 0);
    return RecordOf(instance);
}

corvane::CorvaneInstance& CorvaneRig::RecordOf(uint32_t instance) {
    const auto index = host_.Host().TableIndex(instance);
    EXPECT_TRUE(index.has_value());
    // When the instance is missing, the failure is already reported and table slot 0 is used so
    // that a reference can still be returned.
    return corvane::Record(framework::InstanceAt(index.value_or(0)));
}

corvane::CorvaneInstance& CorvaneRig::Ready(uint32_t instance,
                                            const std::vector<RequestDefinition>& reads,
                                            const std::vector<RequestDefinition>& writes) {
    corvane::CorvaneInstance& record = Create(instance);
    // Definitions fill the tables from index 0 in order, and the remaining entries keep what
    // Create left in them.
    for (size_t i = 0; i < reads.size(); ++i) record.readRequests[i] = Request(reads[i]);
    for (size_t i = 0; i < writes.size(); ++i) record.writeRequests[i] = Request(writes[i]);
    EXPECT_EQ(Call(instance, framework::Start), 0);
    // Clearing after Start keeps Start's own library calls out of LoggedFunctions and LastCall.
    applicom_sim_clear_log();
    return record;
}

void CorvaneRig::Configure(const std::string& scenario) {
    // In a void function, ASSERT returns from this function only. The message carries the
    // library's last error text.
    ASSERT_EQ(applicom_sim_configure(scenario.c_str()), 0) << applicom_sim_last_error();
}

std::vector<std::string> CorvaneRig::LoggedFunctions() {
    std::vector<std::string> names;
    ApplicomSimCall call{};
    // Entries are read from 0 until applicom_sim_log_entry stops returning 1.
    for (uint32_t i = 0; applicom_sim_log_entry(i, &call) == 1; ++i) names.push_back(call.function);
    return names;
}

ApplicomSimCall CorvaneRig::LastCall() {
    ApplicomSimCall call{};
    // Reads the newest entry, at index size - 1.
    EXPECT_EQ(applicom_sim_log_entry(applicom_sim_log_size() - 1, &call), 1);
    return call;
}

std::vector<uint16_t> CorvaneRig::PeekWords(const char* area, uint32_t address, uint32_t count,
                                            uint16_t channel, uint16_t equipment) {
    std::vector<uint16_t> words(count);
    EXPECT_EQ(applicom_sim_peek(channel, equipment, area, address, count, words.data()), 0);
    return words;
}

std::vector<uint8_t> CorvaneRig::PeekBits(const char* area, uint32_t address, uint32_t count,
                                          uint16_t channel, uint16_t equipment) {
    std::vector<uint8_t> bits(count);
    // Bits come back one per byte, so the vector holds count bytes.
    EXPECT_EQ(applicom_sim_peek(channel, equipment, area, address, count, bits.data()), 0);
    return bits;
}

void CorvaneRig::PokeWords(const char* area, uint32_t address, const std::vector<uint16_t>& words,
                           uint16_t channel, uint16_t equipment) {
    ASSERT_EQ(applicom_sim_poke(channel, equipment, area, address,
                                static_cast<uint32_t>(words.size()), words.data()),
              0);
}

void CorvaneRig::PokeBits(const char* area, uint32_t address, const std::vector<uint8_t>& bits,
                          uint16_t channel, uint16_t equipment) {
    ASSERT_EQ(applicom_sim_poke(channel, equipment, area, address,
                                static_cast<uint32_t>(bits.size()), bits.data()),
              0);
}

std::vector<uint16_t> CorvaneRig::Words(uint32_t first, uint32_t count) {
    // Copies the host's word table from index first for count words.
    return std::vector<uint16_t>(host_.Words() + first, host_.Words() + first + count);
}

}  // namespace corvanetest
