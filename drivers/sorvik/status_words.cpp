/*
 * Writes status words at offsets from worderr, widened to 64 bits so that a high worderr does not
 * wrap; a message's four bytes fill words 2 to 5.
 */
#include "status_words.h"

#include "framework/driver.h"
#include "framework/host_variables.h"

namespace sorvik {

void WriteStatusWord(const SorvikInstance& instance, uint32_t which, uint8_t value) {
    framework::WriteWord(framework::CurrentContext(), int64_t{instance.worderr} + which, value);
}

void WriteMessageWords(const SorvikInstance& instance, const CardMessage& message) {
    for (uint32_t k = 0; k < 4; ++k) {
        WriteStatusWord(instance, kParameter0Word + k, message.parameters[k]);
    }
}

}  // namespace sorvik
