// The sorvik driver linked into the test, under the test host, with simulated
// SV-PC cards behind the host's card bus and one simulated clock shared by
// the cards and the driver (its ticks and sleeps go through the platform's
// clock seam): a wait of seconds costs no real time. Every message box and
// beep is recorded and answered by the rig.
//
//   SorvikRig rig;
//   svpc::Card& card = rig.AddCard(0x300, SorvikRig::SmallNetwork());
//   sorvik::SorvikInstance& use = rig.Create(1);   // CreateDefault
//   use.confmodule[3] = 0x11;
//   rig.Call(1, framework::Start);
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/message_box.h"
#include "sorvik_instance.h"
#include "svpc/card_setup.h"
#include "svpc/io_space_bus.h"
#include "svpc/tick_source.h"
#include "test_host.h"

namespace sorvik_test {

struct RecordedMessage {
    void* owner;
    std::string text;
    std::string title;
    platform::MessageIcon icon;
    platform::MessageButtons buttons;
};

// The driver's ticks and sleeps on the cards' simulated clock: each tick read
// moves it on by the clock's step (1 ms here), each sleep by the time slept.
class SimulatedTicks final : public platform::TickClock {
public:
    explicit SimulatedTicks(svpc::SimulatedClock& clock) : clock_(clock) {}
    uint32_t TickCount() override { return clock_.ReadTick(); }
    void SleepMs(uint32_t milliseconds) override {
        clock_.Sleep(milliseconds);
        ++sleeps_;
    }
    uint64_t Sleeps() const { return sleeps_; }

private:
    svpc::SimulatedClock& clock_;
    uint64_t sleeps_ = 0;
};

struct RigConfig {
    uint32_t inputs = 2048;
    uint32_t outputs = 2048;
    uint32_t words = 512;
    uint32_t online = 1;
};

class SorvikRig {
public:
    explicit SorvikRig(const RigConfig& config = {});
    ~SorvikRig();
    SorvikRig(const SorvikRig&) = delete;
    SorvikRig& operator=(const SorvikRig&) = delete;

    svpc::Card& AddCard(uint32_t base, const svpc::CardSetup& setup);

    // A use made with CreateDefault (asserted to succeed), and its record.
    sorvik::SorvikInstance& Create(uint32_t instance);
    sorvik::SorvikInstance& Use(uint32_t instance);
    int32_t Call(uint32_t instance, uint32_t command) { return host.Call(instance, command); }

    // Yes/No questions are answered with this (No at first).
    void AnswerQuestions(platform::MessageAnswer answer) { answer_ = answer; }
    const std::vector<RecordedMessage>& Messages() const { return messages_; }
    std::vector<std::string> MessageTexts() const;
    uint32_t Beeps() const { return beeps_; }
    void ClearMessages() {
        messages_.clear();
        beeps_ = 0;
    }

    // Stations 0 and 1; digital in/out at 3, inputs at 10; analog inputs at
    // 128..131, analog outputs at 132..135. Programmed() matches it.
    static svpc::CardSetup SmallNetwork();
    // The programmed tables that match SmallNetwork (nbstation 3).
    static void ProgramSmallNetwork(sorvik::SorvikInstance& use);

    svpc::SimulatedClock clock{1000};
    SimulatedTicks ticks{clock};
    svpc::IoSpaceBus bus{clock};
    testsupport::TestHost host;

private:
    static platform::MessageAnswer Record(const platform::MessageRequest& request);
    static void RecordBeep();
    static SorvikRig* current_;

    platform::MessageAnswer answer_ = platform::MessageAnswer::No;
    std::vector<RecordedMessage> messages_;
    uint32_t beeps_ = 0;
};

}  // namespace sorvik_test
