// The start-up check: the statuses of initbus, the messages, a card library
// that is missing or lacks functions.
#include <cstdlib>
#include <string>

#include "card_library.h"
#include "corvane_rig.h"
#include "exchange_state.h"
#include "startup_check.h"

namespace corvanetest {
namespace {

class StartupCheck : public CorvaneRig {
protected:
    // Start, and what it printed (natively message boxes go to standard error).
    int32_t Start(uint32_t instance, std::string* printed) {
#if !defined(_WIN32)
        testing::internal::CaptureStderr();
#endif
        const int32_t result = Call(instance, framework::Start);
#if !defined(_WIN32)
        *printed = testing::internal::GetCapturedStderr();
#else
        printed->clear();
#endif
        return result;
    }
};

TEST_F(StartupCheck, StatusesOfInitbus) {
    struct Case {
        const char* scenario;
        int32_t result;
        uint32_t ready;
        const char* message;  // nullptr: none
    };
    const Case cases[] = {
        {"initbus 0\n", 0, 1, nullptr},
        {"initbus 45\n", -1, 0, "Erreur 45 : Driver Applicom non chargé en mémoire"},
        {"initbus 47\n", -1, 0, "Erreur 47 : Absence d'interface Applicom"},
        {"initbus 12\n", -1, 0, "Erreur 12 retournée à l'initialisation de l'interface Applicom"},
        {"initbus 65535\n", -1, 0,
         "Erreur 65535 retournée à l'initialisation de l'interface Applicom"},
        // exitbus failing: the instance is ready all the same.
        {"exitbus 3\n", -1, 1, nullptr},
    };
    uint32_t instance = 1;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.scenario);
        applicom_sim_reset();
        Configure(c.scenario);
        corvane::CorvaneInstance& record = Create(instance);
        std::string printed;
        EXPECT_EQ(Start(instance, &printed), c.result);
        EXPECT_EQ(+record.ready, c.ready);
        ApplicomSimBus bus{};
        applicom_sim_bus(&bus);
        EXPECT_EQ(bus.initCalls, 1u);
        EXPECT_EQ(bus.exitCalls, c.ready);  // exitbus only after a successful initbus
        EXPECT_EQ(corvane::CurrentBusState(), corvane::BusState::Closed);
        if (c.message != nullptr) {
            char text[256];
            corvane::StartupMessage(static_cast<uint16_t>(std::atoi(c.scenario + 8)), text,
                                    sizeof text);
            EXPECT_STREQ(text, c.message);
#if !defined(_WIN32)
            EXPECT_EQ(printed, std::string("[error] CORVANE: ") + c.message + "\n");
#endif
        } else {
            EXPECT_EQ(printed, "");
        }
        EXPECT_EQ(Call(instance, framework::Close), 0);
        ++instance;
    }
}

TEST_F(StartupCheck, AFailureKeepsAnEarlierSuccess) {
    corvane::CorvaneInstance& record = Create(1);
    EXPECT_EQ(Call(1, framework::Start), 0);
    Configure("initbus 47\n");
    std::string printed;
    EXPECT_EQ(Start(1, &printed), -1);
    EXPECT_EQ(+record.ready, 1u);
}

#if !defined(_WIN32)

// No card library at all: Start says the card maker's driver is not loaded;
// a cycle's calls report 45. The next Start tries to load it again.
TEST_F(StartupCheck, MissingLibraryActsAsStatus45) {
    UseCardLibrary("/nonexistent/libapplicom.so");
    corvane::CorvaneInstance& record = Create(1);
    record.readRequests[0] = Request({.function = 10, .count = 1, .data = M(0), .status = M(5)});
    record.writeRequests[0] = Request({.function = 7, .count = 1, .data = M(0), .status = M(6)});
    std::string printed;
    EXPECT_EQ(Start(1, &printed), -1);
    EXPECT_EQ(printed, "[error] CORVANE: Erreur 45 : Driver Applicom non chargé en mémoire\n");
    EXPECT_EQ(+record.ready, 0u);
    EXPECT_NE(std::string(corvane::card::LoadError()), "");

    record.ready = 1;  // as if an earlier check had succeeded
    Cycle(1);
    EXPECT_EQ(corvane::CurrentBusState(), corvane::BusState::OpenFailed);
    EXPECT_EQ(host_.Word(5), 45);
    EXPECT_EQ(host_.Word(6), 45);
    EXPECT_EQ(Calls(nullptr), 0u);

    // The library appears: cycles do not look for it again, Start does.
    setenv("TERVOLAN_APPLICOM_LIBRARY", APPLICOM_LIBRARY, 1);
    Cycle(1);
    EXPECT_EQ(Calls(nullptr), 0u);
    EXPECT_EQ(Call(1, framework::Start), 0);
    EXPECT_EQ(Call(1, framework::ClearOutputs), 0);
    Cycle(1);
    EXPECT_EQ(host_.Word(5), 0);
    EXPECT_EQ(host_.Word(6), 0);
}

// A library that lacks functions: each missing one answers 45 in its request's
// status word; the others work.
TEST_F(StartupCheck, MissingFunctionsAnswer45) {
    UseCardLibrary(PARTIAL_CARD_LIBRARY);
    Ready(1,
          {{.function = 10, .count = 2, .data = M(0), .status = M(10)},
           {.function = 1, .count = 2, .data = I(0), .status = M(11)},
           {.function = 16, .count = 2, .data = M(2), .status = M(12)}},
          {{.function = 7, .count = 1, .data = M(0), .status = M(13)},
           {.function = 12, .count = 1, .data = M(0), .status = M(14)}});
    for (uint32_t n = 10; n <= 14; ++n) host_.Word(n) = 0x5555;
    Cycle(1);
    EXPECT_EQ(host_.Word(0), 0x4242);  // what the partial library's readword gives
    EXPECT_EQ(Words(10, 5), (std::vector<uint16_t>{0, 45, 45, 45, 45}));
    EXPECT_EQ(Call(1, framework::ClearOutputs), 0);
    EXPECT_EQ(corvane::CurrentBusState(), corvane::BusState::Closed);
}

#endif

}  // namespace
}  // namespace corvanetest
