// Unattended message boxes, for host runs without a user and for tests.
#pragma once

#include "platform/message_box.h"

namespace platform {

// From now on, message boxes (ShowMessage) are answered automatically about
// delayMs milliseconds after they appear: a question with Yes or No as asked
// (Ok counts as Yes), a box with only an OK button with OK. Failed turns the
// automatic answers off again.
//
// Windows: a WH_CBT hook on the calling thread ends every message box that
// the calling thread shows (the thread that calls the drivers). Elsewhere the
// answer goes to TERVOLAN_MESSAGE_ANSWER, read by every ShowMessage of the
// process; delayMs is not used there.
void AutoAnswerMessages(MessageAnswer answer, unsigned delayMs);

}  // namespace platform
