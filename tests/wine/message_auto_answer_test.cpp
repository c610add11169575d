// Message boxes under Wine on the harness's Xvfb display, answered by
// AutoAnswerMessages (a real MessageBoxA would otherwise wait for a user).
#include "platform/message_auto_answer.h"

#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/message_box.h"

namespace {

// After each test, TearDown sets the answer back to Failed with no delay, so the next test starts
// from that state.
class MessageAutoAnswer : public ::testing::Test {
protected:
    void TearDown() override { platform::AutoAnswerMessages(platform::MessageAnswer::Failed, 0); }
};

TEST_F(MessageAutoAnswer, QuestionAnsweredYes) {
    // The second argument acts as a delay in milliseconds: the box must stay open at least 60 ms
    // of the 100 asked, allowing for the coarse tick.
    platform::AutoAnswerMessages(platform::MessageAnswer::Yes, 100);
    const uint32_t start = platform::TickCount();
    EXPECT_EQ(platform::ShowMessage("Continuer ?", "TEST", platform::MessageIcon::Question,
                                    platform::MessageButtons::YesNo),
              platform::MessageAnswer::Yes);
    const uint32_t elapsed = platform::TickCount() - start;
    EXPECT_GE(elapsed, 60u);  // the tick counter moves in steps of about 16 ms
    EXPECT_LT(elapsed, 5000u);
}

TEST_F(MessageAutoAnswer, QuestionAnsweredNo) {
    platform::AutoAnswerMessages(platform::MessageAnswer::No, 20);
    EXPECT_EQ(platform::ShowMessage("Supprimer l'entrée ?", "TEST", platform::MessageIcon::Warning,
                                    platform::MessageButtons::YesNo),
              platform::MessageAnswer::No);
}

// A box that only has OK returns Ok even when the answer set is No.
TEST_F(MessageAutoAnswer, OkBoxAcknowledgedWhateverTheAnswer) {
    platform::AutoAnswerMessages(platform::MessageAnswer::No, 20);
    EXPECT_EQ(
        platform::ShowMessage("Erreur à l'initialisation", "GRL40", platform::MessageIcon::Error),
        platform::MessageAnswer::Ok);
    platform::AutoAnswerMessages(platform::MessageAnswer::Ok, 20);
    EXPECT_EQ(platform::ShowMessage("Information", "GRL40", platform::MessageIcon::Information),
              platform::MessageAnswer::Ok);
}

// Ok given to a Yes/No question comes back as Yes.
TEST_F(MessageAutoAnswer, OkAnswersAQuestionWithYes) {
    platform::AutoAnswerMessages(platform::MessageAnswer::Ok, 20);
    EXPECT_EQ(platform::ShowMessage("Continuer ?", "TEST", platform::MessageIcon::Question,
                                    platform::MessageButtons::YesNo),
              platform::MessageAnswer::Yes);
}

TEST_F(MessageAutoAnswer, ManyBoxesInARow) {
    // A delay of 0, and one setting answers all five boxes, not just the first.
    platform::AutoAnswerMessages(platform::MessageAnswer::Yes, 0);
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(platform::ShowMessage("Encore ?", "TEST", platform::MessageIcon::Question,
                                        platform::MessageButtons::YesNo),
                  platform::MessageAnswer::Yes);
    }
}

}  // namespace
