/*
 * Sets up and tears down the test rig. The constructor builds the test host over the rig's card
 * bus, empties the driver's instance table and makes each tick read advance the simulated clock.
 * It then routes the platform's tick clock to the rig's SimulatedTicks, and its message boxes and
 * beeps to static recorders that find the live rig through current_. The destructor removes those
 * hooks, so a second live rig would take over the recorders, and destroying either would clear
 * them for both. AddCard, Create and Use wrap the bus and host with gtest checks. SmallNetwork and
 * ProgramSmallNetwork give a card setup and the programmed tables that match it.
 */
#include "sorvik_rig.h"

#include "framework/driver.h"

namespace sorvik_test {

// The live rig, reached by the static recorders, which the platform calls without a rig pointer;
// it is null outside a rig's lifetime.
SorvikRig* SorvikRig::current_ = nullptr;

// The bus member is declared before host, so it is already constructed when host's initializer
// takes its address.
SorvikRig::SorvikRig(const RigConfig& config)
    : host({.inputs = config.inputs,
            .outputs = config.outputs,
            .words = config.words,
            .inputBase = 16,
            .online = config.online,
            .bus = &bus}) {
    framework::LibraryLoaded(nullptr);  // an empty instance table for each test
    // Each TickCount call moves the simulated clock on by one step, so driver loops that poll the
    // tick against a deadline end instead of spinning.
    clock.SetAdvancePerRead(1);
    platform::SetTickClock(&ticks);
    // current_ is set before the handlers go in, so a message that arrives at once is recorded on
    // this rig.
    current_ = this;
    platform::SetMessageHandler(&SorvikRig::Record, &SorvikRig::RecordBeep);
}

SorvikRig::~SorvikRig() {
    platform::SetMessageHandler(nullptr);
    platform::SetTickClock(nullptr);
    current_ = nullptr;
}

platform::MessageAnswer SorvikRig::Record(const platform::MessageRequest& request) {
    SorvikRig* rig = current_;
    // With no live rig the request is refused with Failed and nothing is recorded.
    if (rig == nullptr) return platform::MessageAnswer::Failed;
    rig->messages_.push_back(
        {request.owner, request.text, request.title, request.icon, request.buttons});
    // A box with only Ok has one possible answer, so Ok is returned whatever AnswerQuestions set;
    // every other button set gets answer_, which is No unless the test changed it.
    if (request.buttons == platform::MessageButtons::Ok) return platform::MessageAnswer::Ok;
    return rig->answer_;
}

void SorvikRig::RecordBeep() {
    if (current_ != nullptr) ++current_->beeps_;
}

std::vector<std::string> SorvikRig::MessageTexts() const {
    std::vector<std::string> texts;
    for (const RecordedMessage& m : messages_) texts.push_back(m.text);
    return texts;
}

svpc::Card& SorvikRig::AddCard(uint32_t base, const svpc::CardSetup& setup) {
    std::string error;
    svpc::Card* card = bus.AddCard(base, setup, &error);
    // A failed add is reported with the bus's error text.
    if (card == nullptr) ADD_FAILURE() << error;
    return *card;
}

sorvik::SorvikInstance& SorvikRig::Create(uint32_t instance) {
    // CreateDefault must return 0; the record is then found the same way as for any other use.
    EXPECT_EQ(host.Call(instance, framework::CreateDefault), 0);
    return Use(instance);
}

sorvik::SorvikInstance& SorvikRig::Use(uint32_t instance) {
    const auto index = host.Host().TableIndex(instance);
    // A use unknown to the host fails this expectation, and the lookup falls back to table slot 0.
    EXPECT_TRUE(index.has_value());
    return sorvik::Record(framework::InstanceAt(index.value_or(0)));
}

svpc::CardSetup SorvikRig::SmallNetwork() {
    svpc::CardSetup setup;
    setup.installed.stations[0] = svpc::kPresentStation;
    setup.installed.stations[1] = svpc::kPresentStation;
    // These are the same module bytes that ProgramSmallNetwork writes into confmodule, so a
    // capture from this card yields the programmed tables.
    setup.installed.modules[3] = 0x11;
    setup.installed.modules[10] = 0x01;
    for (int m = 128; m < 132; ++m) setup.installed.modules[m] = 0x02;
    for (int m = 132; m < 136; ++m) setup.installed.modules[m] = 0x20;
    setup.startMs = 300;
    return setup;
}

void SorvikRig::ProgramSmallNetwork(sorvik::SorvikInstance& use) {
    // A capture of this card's two stations sets nbstation to 3, as the capture test checks.
    use.nbstation = 3;
    use.confstation[0] = 0xF0;
    use.confstation[1] = 0xF0;
    use.confmodule[3] = 0x11;
    use.confmodule[10] = 0x01;
    for (int m = 128; m < 132; ++m) use.confmodule[m] = 0x02;
    for (int m = 132; m < 136; ++m) use.confmodule[m] = 0x20;
}

}  // namespace sorvik_test
