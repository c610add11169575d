/*
 * Presets answers natively through TERVOLAN_MESSAGE_ANSWER, which SystemShowMessage reads; the
 * delay is ignored.
 */
#include "platform/message_auto_answer.h"

#include <cstdlib>

namespace platform {

void AutoAnswerMessages(MessageAnswer answer, unsigned /*delayMs*/) {
    switch (answer) {
        case MessageAnswer::Ok:
        case MessageAnswer::Yes:
            setenv("TERVOLAN_MESSAGE_ANSWER", "yes", 1);
            break;
        case MessageAnswer::No:
            setenv("TERVOLAN_MESSAGE_ANSWER", "no", 1);
            break;
        // Without the variable, a question is asked on a terminal input or answered no.
        case MessageAnswer::Failed:
            unsetenv("TERVOLAN_MESSAGE_ANSWER");
            break;
    }
}

}  // namespace platform
