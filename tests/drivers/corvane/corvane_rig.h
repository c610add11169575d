// What the in-process corvane tests share: the test host around the driver
// linked into the test, the APPLICOM stand-in (the same instance the driver
// loads) reset with its log on, and short ways to write requests.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "applicom.h"
#include "corvane_instance.h"
#include "test_host.h"

namespace corvanetest {

using corvane::ExchangeRequest;
using corvane::VariableRef;

inline constexpr VariableRef kNoRef{corvane::kNoVariable, 0};
inline VariableRef I(uint16_t n) { return {corvane::kInputVariable, n}; }
inline VariableRef O(uint16_t n) { return {corvane::kOutputVariable, n}; }
inline VariableRef M(uint16_t n) { return {corvane::kWordVariable, n}; }

// A request on channel 0, equipment 1 unless said otherwise.
struct RequestDefinition {
    int16_t function;
    uint16_t count = 1;
    VariableRef data = kNoRef;
    VariableRef status = kNoRef;
    VariableRef trigger = kNoRef;
    uint32_t address = 0;
    uint16_t channel = 0;
    uint16_t equipment = 1;
};
ExchangeRequest Request(const RequestDefinition& definition);

// The host: 25 inputs, 25 outputs, 1000 words unless said otherwise, running.
testsupport::TestHostConfig DefaultHost();

class CorvaneRig : public ::testing::Test {
protected:
    explicit CorvaneRig(const testsupport::TestHostConfig& config = DefaultHost());
    void SetUp() override;
    void TearDown() override;

    // A new instance (CreateDefault) and its record.
    corvane::CorvaneInstance& Create(uint32_t instance);
    corvane::CorvaneInstance& RecordOf(uint32_t instance);
    // A created and started instance with these requests.
    corvane::CorvaneInstance& Ready(uint32_t instance, const std::vector<RequestDefinition>& reads,
                                    const std::vector<RequestDefinition>& writes = {});

    int32_t Call(uint32_t instance, uint32_t command) { return host_.Call(instance, command); }
    void Cycle(uint32_t instance) {
        EXPECT_EQ(Call(instance, framework::ReadInputs), 0);
        EXPECT_EQ(Call(instance, framework::WriteOutputs), 0);
    }

    static void Configure(const std::string& scenario);
    static uint32_t Calls(const char* function) { return applicom_sim_call_count(function); }
    // The calls logged since the last ClearLog, by function name.
    static std::vector<std::string> LoggedFunctions();
    static ApplicomSimCall LastCall();
    static std::vector<uint16_t> PeekWords(const char* area, uint32_t address, uint32_t count,
                                           uint16_t channel = 0, uint16_t equipment = 1);
    static std::vector<uint8_t> PeekBits(const char* area, uint32_t address, uint32_t count,
                                         uint16_t channel = 0, uint16_t equipment = 1);
    static void PokeWords(const char* area, uint32_t address, const std::vector<uint16_t>& words,
                          uint16_t channel = 0, uint16_t equipment = 1);
    static void PokeBits(const char* area, uint32_t address, const std::vector<uint8_t>& bits,
                         uint16_t channel = 0, uint16_t equipment = 1);

    // The host's words first .. first + count - 1.
    std::vector<uint16_t> Words(uint32_t first, uint32_t count);
    void ExpectClean() { EXPECT_TRUE(host_.Clean()) << host_.DescribeFaults(); }

    testsupport::TestHost host_;
};

// Natively the driver finds the stand-in through TERVOLAN_APPLICOM_LIBRARY:
// this names another file (nullptr: the stand-in) and makes the driver load
// it again.
void UseCardLibrary(const char* path);

}  // namespace corvanetest
