// Start and Stop of a run, the configuration read, FindCard and the capture,
// against simulated cards on a simulated clock.
#include "network_start.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "card_access.h"
#include "framework/driver.h"
#include "sorvik_rig.h"
#include "svpc/card_registers.h"

namespace sorvik_test {
namespace {

using platform::MessageAnswer;
using platform::MessageIcon;

// These are the exact texts the driver shows, compared byte for byte. The \n separates the two
// lines of each question.
constexpr const char* kNoCard = "Pas de carte SV-PC installée.";
constexpr const char* kModulesDiffer =
    "Modules installés différents de la configuration programmée\nDévalider ce driver ?";
constexpr const char* kStationsDiffer =
    "Stations installées différentes de la configuration programmée\nDévalider ce driver ?";

// Copies the card's command log once and counts the commands that have one code, so every repeated
// send of the same command is counted.
size_t CountCommands(svpc::Card& card, uint8_t code) {
    const auto log = card.Commands();
    return static_cast<size_t>(std::count_if(
        log.begin(), log.end(), [code](const svpc::CommandRecord& c) { return c.code == code; }));
}

// Each test gets a fresh rig. No card and no instance exist until the test adds them, so AddCard
// and Create decide what Start finds.
class StartTest : public ::testing::Test {
protected:
    SorvikRig rig;
};

// With no card on the bus, Start fails with -2 and shows one error message, yet it still writes
// the status words. Word 201 is preset to 0x5555 to show that it is overwritten.
TEST_F(StartTest, NoCardShowsTheMessageAndStillReadsTheStatusWordsAtAdr) {
    sorvik::SorvikInstance& use = rig.Create(1);
    rig.host.Word(200 + 1) = 0x5555;
    EXPECT_EQ(rig.Call(1, framework::Start), -2);
    EXPECT_EQ(+use.active, 0);
    ASSERT_EQ(rig.Messages().size(), 1u);
    EXPECT_EQ(rig.Messages()[0].text, kNoCard);
    EXPECT_EQ(rig.Messages()[0].title, "SORVIK");
    EXPECT_EQ(rig.Messages()[0].icon, MessageIcon::Error);
    // Five sequences, each failing at the signature: no command, no sleep.
    EXPECT_EQ(rig.ticks.Sleeps(), 0u);
    // The empty bus reads 0xFF: state 0xFF, a "message" flag and status 0xFF.
    EXPECT_EQ(rig.host.Word(200), 0xFF);
    EXPECT_EQ(rig.host.Word(201), 0xFF);
    // The bus counts reads that no card answered, which shows that the status words came from the
    // empty bus.
    EXPECT_GT(rig.bus.UnclaimedReads(), 0u);
    EXPECT_TRUE(rig.host.Clean()) << rig.host.DescribeFaults();
}

// networkDown keeps the card from running, so every pass fails. Five sequences of four passes give
// 20 start and 20 stop commands, and at 2000 ms per pass the simulated clock advances by at least
// 20 × 2000 = 40000 ms.
TEST_F(StartTest, ANetworkThatNeverRunsMakesFiveSequencesOfFourPasses) {
    svpc::CardSetup setup = SorvikRig::SmallNetwork();
    setup.faults.networkDown = true;
    svpc::Card& card = rig.AddCard(0x300, setup);
    SorvikRig::ProgramSmallNetwork(rig.Create(1));
    const uint32_t before = rig.clock.NowMs();
    EXPECT_EQ(rig.Call(1, framework::Start), -2);
    EXPECT_EQ(CountCommands(card, sorvik::kStartNetwork), 20u);
    EXPECT_EQ(CountCommands(card, sorvik::kStopNetwork), 20u);
    // Each pass sleeps 500 ms until 2000 ms have passed since 0x08.
    EXPECT_GE(rig.clock.NowMs() - before, 20u * 2000u);
    // The failed start ends with the no-card message, and the state word is left at
    // kNetworkStarting from the last pass.
    EXPECT_EQ(rig.MessageTexts(), std::vector<std::string>{kNoCard});
    EXPECT_EQ(rig.host.Word(200), svpc::kNetworkStarting);
    EXPECT_EQ(+rig.Use(1).active, 0);
}

// The watchdog is switched on so that the programmed configuration carries it. A network that runs
// is started twice, its configuration is read with one begin command and 256 input-type queries,
// and then the instance is activated.
TEST_F(StartTest, ARunningNetworkIsStartedASecondTimeThenReadAndActivated) {
    svpc::Card& card = rig.AddCard(0x300, SorvikRig::SmallNetwork());
    sorvik::SorvikInstance& use = rig.Create(1);
    SorvikRig::ProgramSmallNetwork(use);
    use.usewd = 1;
    EXPECT_EQ(rig.Call(1, framework::Start), 0);
    EXPECT_EQ(+use.active, 1);
    EXPECT_TRUE(rig.Messages().empty());
    EXPECT_EQ(rig.Beeps(), 0u);
    EXPECT_EQ(CountCommands(card, sorvik::kStartNetwork), 2u);
    EXPECT_EQ(CountCommands(card, sorvik::kBeginConfigurationRead), 1u);
    EXPECT_EQ(CountCommands(card, sorvik::kQueryInputType), 256u);
    const svpc::ProgrammedConfig programmed = card.Programmed();
    // The card receives the instance's settings: 3 stations, speed code 3, a 500 ms watchdog, and
    // the module types the instance holds at addresses 3 and 132.
    EXPECT_EQ(programmed.stationCount, 3);
    EXPECT_EQ(programmed.baud, 3);
    EXPECT_TRUE(programmed.watchdogSet);
    EXPECT_EQ(programmed.watchdogMs, 500);  // 0xF4, 0x01
    EXPECT_EQ(programmed.modules[3], 0x11);
    EXPECT_EQ(programmed.modules[132], 0x10);
    EXPECT_EQ(rig.host.Word(200), svpc::kNetworkRunning);
    EXPECT_EQ(rig.host.Word(201), 0);  // no message waiting
    // The programmed tables are left as they were (entry 31 included).
    EXPECT_EQ(+use.confstation[31], 0);
    EXPECT_EQ(+use.nbstation, 3);
}

// A second Start on a running card first sends a stop, then repeats both starts.
TEST_F(StartTest, AStartWhileRunningBeginsWithAStopAgain) {
    svpc::Card& card = rig.AddCard(0x300, SorvikRig::SmallNetwork());
    SorvikRig::ProgramSmallNetwork(rig.Create(1));
    ASSERT_EQ(rig.Call(1, framework::Start), 0);
    card.ClearCommands();
    ASSERT_EQ(rig.Call(1, framework::Start), 0);
    const auto log = card.Commands();
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front().code, sorvik::kStopNetwork);
    EXPECT_EQ(CountCommands(card, sorvik::kStartNetwork), 2u);
}

// Describes one way the programmed tables can differ from the small network: confmodule[4]
// changes, confstation[2] changes, or only confstation[31] changes. answer is given to every
// question, and result and questions are what Start must return and ask.
struct DifferenceCase {
    const char* name;
    bool modulesDiffer;
    bool stationsDiffer;
    bool onlyEntry31;
    MessageAnswer answer;
    int32_t result;
    std::vector<std::string> questions;
};

class DifferenceTest : public StartTest, public ::testing::WithParamInterface<DifferenceCase> {};

// A Yes answer means devalidating the driver: Start returns -2 and the instance stays inactive,
// while No goes on and activates it. Each question comes with one beep, and a difference in entry
// 31 alone asks nothing.
TEST_P(DifferenceTest, QuestionsAndResult) {
    const DifferenceCase& c = GetParam();
    rig.AddCard(0x300, SorvikRig::SmallNetwork());
    sorvik::SorvikInstance& use = rig.Create(1);
    SorvikRig::ProgramSmallNetwork(use);
    if (c.modulesDiffer) use.confmodule[4] = 0x01;
    if (c.stationsDiffer) use.confstation[2] = 0xF0;
    if (c.onlyEntry31) use.confstation[31] = 0x77;
    const sorvik::SorvikInstance before = use;
    rig.AnswerQuestions(c.answer);
    EXPECT_EQ(rig.Call(1, framework::Start), c.result);
    EXPECT_EQ(+use.active, c.result == 0 ? 1 : 0);
    EXPECT_EQ(rig.MessageTexts(), c.questions);
    EXPECT_EQ(rig.Beeps(), c.questions.size());
    for (const RecordedMessage& m : rig.Messages()) {
        EXPECT_EQ(m.title, " Sorvik Initiatisation");
        EXPECT_EQ(m.icon, MessageIcon::None);
        EXPECT_EQ(m.buttons, platform::MessageButtons::YesNo);
    }
    // Start never changes the programmed tables.
    EXPECT_EQ(0, std::memcmp(before.confmodule, use.confmodule, sizeof use.confmodule));
    EXPECT_EQ(0, std::memcmp(before.confstation, use.confstation, sizeof use.confstation));
}

// BothYes still asks both questions, so a Yes to the module question does not stop the station
// comparison. The last argument names each case by its name field.
INSTANTIATE_TEST_SUITE_P(
    Tables, DifferenceTest,
    ::testing::Values(
        DifferenceCase{"Equal", false, false, false, MessageAnswer::Yes, 0, {}},
        DifferenceCase{"Only32ndStationEntry", false, false, true, MessageAnswer::Yes, 0, {}},
        DifferenceCase{"ModulesYes", true, false, false, MessageAnswer::Yes, -2, {kModulesDiffer}},
        DifferenceCase{"ModulesNo", true, false, false, MessageAnswer::No, 0, {kModulesDiffer}},
        DifferenceCase{
            "StationsYes", false, true, false, MessageAnswer::Yes, -2, {kStationsDiffer}},
        DifferenceCase{
            "BothNo", true, true, false, MessageAnswer::No, 0, {kModulesDiffer, kStationsDiffer}},
        DifferenceCase{"BothYes",
                       true,
                       true,
                       false,
                       MessageAnswer::Yes,
                       -2,
                       {kModulesDiffer, kStationsDiffer}}),
    [](const auto& test) { return test.param.name; });

// Only the input-type query times out. Start fails with -1, shows no message and leaves word 200
// at 0x1234, so the status words are not written on this failure.
TEST_F(StartTest, AConfigurationReadThatTimesOutFailsWithoutMessageOrStatusWords) {
    svpc::CardSetup setup = SorvikRig::SmallNetwork();
    setup.faults.queryTimeout = true;
    setup.faults.queryTimeoutCode = sorvik::kQueryInputType;
    rig.AddCard(0x300, setup);
    SorvikRig::ProgramSmallNetwork(rig.Create(1));
    rig.host.Word(200) = 0x1234;
    EXPECT_EQ(rig.Call(1, framework::Start), -1);
    EXPECT_TRUE(rig.Messages().empty());
    EXPECT_EQ(rig.host.Word(200), 0x1234);
    EXPECT_EQ(+rig.Use(1).active, 0);
}

// A watchdog of 50 fails the settings check. The value is reset to 500 in the instance, the
// message names the watchdog, and Start returns -2.
TEST_F(StartTest, AFailedSettingsCheckSwitchesTheInstanceOff) {
    rig.AddCard(0x300, SorvikRig::SmallNetwork());
    sorvik::SorvikInstance& use = rig.Create(1);
    SorvikRig::ProgramSmallNetwork(use);
    use.wd = 50;
    EXPECT_EQ(rig.Call(1, framework::Start), -2);
    EXPECT_EQ(+use.active, 0);
    EXPECT_EQ(+use.wd, 500);
    EXPECT_EQ(rig.MessageTexts(),
              std::vector<std::string>{"Le réglage de WatchDog est incorrect."});
}

// The message is queued in the card setup, but the card raises it only at the next status command,
// so the ReadInputs after Start is what copies it. The state word, code 0x21 and the four data
// words fill words 200 to 205.
TEST_F(StartTest, StartReportsTheWaitingMessageInTheStatusWords) {
    svpc::CardSetup setup = SorvikRig::SmallNetwork();
    setup.messages.push_back({0, 0x21, {1, 2, 3, 4}});
    svpc::Card& card = rig.AddCard(0x300, setup);
    SorvikRig::ProgramSmallNetwork(rig.Create(1));
    // The card raises its message at the next status command.
    ASSERT_EQ(rig.Call(1, framework::Start), 0);
    ASSERT_EQ(rig.Call(1, framework::ReadInputs), 0);
    EXPECT_FALSE(card.MessageWaiting());
    const uint16_t expected[] = {svpc::kNetworkRunning, 0x21, 1, 2, 3, 4};
    for (uint32_t k = 0; k < 6; ++k) EXPECT_EQ(rig.host.Word(200 + k), expected[k]) << k;
}

// Stop before Start sends nothing because the instance is not active yet. After Start, Stop sends
// the stop command and the card state becomes kNetworkStopped, while active stays 1.
TEST_F(StartTest, StopSendsTheStopCommandOnlyWhileActive) {
    svpc::Card& card = rig.AddCard(0x300, SorvikRig::SmallNetwork());
    SorvikRig::ProgramSmallNetwork(rig.Create(1));
    EXPECT_EQ(rig.Call(1, framework::Stop), 0);
    EXPECT_TRUE(card.Commands().empty());
    ASSERT_EQ(rig.Call(1, framework::Start), 0);
    EXPECT_EQ(card.State(), svpc::kNetworkRunning);
    EXPECT_EQ(rig.Call(1, framework::Stop), 0);
    EXPECT_EQ(card.Commands().back().code, sorvik::kStopNetwork);
    EXPECT_EQ(card.State(), svpc::kNetworkStopped);
    EXPECT_EQ(+rig.Use(1).active, 1);  // Stop does not clear it
}

// FindCard(n) returns the base of the nth card with the right signature, counted from the lowest
// base, and 0 past the last card. Each test points the library at the rig's parameter file before
// calling it.
class FindCardTest : public ::testing::Test {
protected:
    SorvikRig rig;
};

// The card at 0x200 has the lowest base but a wrong signature, so it is not counted. Cards added
// out of order still rank by base: ranks 0, 1 and 2 give 0x300, 0x340 and 0x3F0, and rank 3 gives
// 0.
TEST_F(FindCardTest, CardsAreCountedFromTheLowestBase) {
    rig.AddCard(0x340, {});
    rig.AddCard(0x300, {});
    rig.AddCard(0x3F0, {});
    svpc::CardSetup wrong;
    wrong.faults.wrongSignature = true;
    rig.AddCard(0x200, wrong);
    testsupport::UseParameterFile(rig.host.ParameterFile().c_str(), rig.host.context());
    EXPECT_EQ(sorvik::FindCard(0), 0x300);
    EXPECT_EQ(sorvik::FindCard(1), 0x340);
    EXPECT_EQ(sorvik::FindCard(2), 0x3F0);
    EXPECT_EQ(sorvik::FindCard(3), 0);
    // FindCard sends nothing.
    EXPECT_TRUE(rig.bus.CardAt(0x300)->Commands().empty());
}

// 0x3F0 is the highest base used in these tests, and it is still found when it is the only card.
TEST_F(FindCardTest, TheOnlyCardAt3F0IsFound) {
    rig.AddCard(0x3F0, {});
    testsupport::UseParameterFile(rig.host.ParameterFile().c_str(), rig.host.context());
    EXPECT_EQ(sorvik::FindCard(0), 0x3F0);
    EXPECT_EQ(sorvik::FindCard(1), 0);
}

// Each test gets instance 1 and the parameter file. The address of owner identifies the page's
// window, so a message's owner can be compared against it.
class CaptureTest : public ::testing::Test {
protected:
    CaptureTest() {
        use = &rig.Create(1);
        testsupport::UseParameterFile(rig.host.ParameterFile().c_str(), rig.host.context());
    }
    SorvikRig rig;
    sorvik::SorvikInstance* use;
    int owner = 0;  // stands for the page's window
    sorvik::OwnerWindow window{&owner};
};

// Without a card, CaptureConfiguration returns false, shows the no-card message owned by the
// window, and leaves every byte of the instance unchanged.
TEST_F(CaptureTest, WithoutCardTheMessageSaysSo) {
    const sorvik::SorvikInstance before = *use;
    EXPECT_FALSE(sorvik::CaptureConfiguration(window, *use, 0));
    ASSERT_EQ(rig.Messages().size(), 1u);
    EXPECT_EQ(rig.Messages()[0].text, kNoCard);
    EXPECT_EQ(rig.Messages()[0].owner, &owner);
    EXPECT_EQ(0, std::memcmp(&before, use, sizeof before));
}

// A timed-out read names the card's base in hexadecimal after a $ sign, so 0x300 appears as $300,
// and again every byte of the instance stays unchanged.
TEST_F(CaptureTest, AReadThatTimesOutNamesTheCardsAddress) {
    svpc::CardSetup setup = SorvikRig::SmallNetwork();
    setup.faults.queryTimeout = true;
    rig.AddCard(0x300, setup);
    SorvikRig::ProgramSmallNetwork(*use);
    const sorvik::SorvikInstance before = *use;
    EXPECT_FALSE(sorvik::CaptureConfiguration(window, *use, 0));
    ASSERT_EQ(rig.Messages().size(), 1u);
    EXPECT_EQ(rig.Messages()[0].text,
              "Erreur de lecture configuration de la carte SV-PC installée à l'adresse $300.\n"
              "Vérifier que le réseau est câblé, régler le nombre de stations de l'onglet "
              "\"Réglage général\" et essayer à nouveau.");
    EXPECT_EQ(rig.Messages()[0].icon, MessageIcon::Information);
    EXPECT_EQ(0, std::memcmp(&before, use, sizeof before));
}

// The only card is at 0x340, so rank 0 finds it there whatever adr holds. No leaves the instance
// as it was. Yes copies the card's address, speed, network option, station count, and module and
// station tables, while usewd, wd and boolinp keep their values.
TEST_F(CaptureTest, NoLeavesTheInstanceAndYesCopiesTheInstalledTables) {
    svpc::CardSetup setup = SorvikRig::SmallNetwork();
    setup.installed.baud = 7;
    setup.installed.networkOption = 2;
    rig.AddCard(0x340, setup);
    use->usewd = 1;
    use->wd = 800;
    use->boolinp = 40;
    use->adr = 0x200;  // wrong: the capture finds the card by its rank
    use->confmodule[3] = 0x11;
    use->confstation[0] = 0xF0;  // enough for the network to start
    const sorvik::SorvikInstance before = *use;

    rig.AnswerQuestions(MessageAnswer::No);
    EXPECT_FALSE(sorvik::CaptureConfiguration(window, *use, 0));
    EXPECT_EQ(rig.MessageTexts(), std::vector<std::string>{"Capturer la configuration ?"});
    EXPECT_EQ(rig.Messages()[0].icon, MessageIcon::Question);
    EXPECT_EQ(0, std::memcmp(&before, use, sizeof before));

    rig.AnswerQuestions(MessageAnswer::Yes);
    EXPECT_TRUE(sorvik::CaptureConfiguration(window, *use, 0));
    EXPECT_EQ(+use->adr, 0x340);
    EXPECT_EQ(+use->baud, 7);
    EXPECT_EQ(+use->networkOption, 2);
    EXPECT_EQ(+use->nbstation, 3);
    EXPECT_EQ(0, std::memcmp(use->confmodule, setup.installed.modules.data(), 256));
    EXPECT_EQ(+use->confstation[0], 0xF0);  // 0xF3 with its low four bits cleared
    EXPECT_EQ(+use->confstation[1], 0xF0);
    EXPECT_EQ(+use->confstation[2], 0x00);
    EXPECT_EQ(+use->confstation[31], 31);  // the card's answer to 0x4D
    EXPECT_EQ(+use->usewd, 1);
    EXPECT_EQ(+use->wd, 800);
    EXPECT_EQ(+use->boolinp, 40);
}

}  // namespace
}  // namespace sorvik_test
