/*
 * Runs the start-up test of the card library: initbus, then exitbus at once if it succeeded. On
 * failure the status is turned into a text from the string table and shown in an error box titled
 * CORVANE.
 */
#include "startup_check.h"

#include <cstdio>
#include <cstring>

#include "card_library.h"
#include "corvane_instance.h"
#include "platform/message_box.h"
#include "platform/resources.h"

namespace corvane {
namespace {

constexpr const char* kMessageTitle = "CORVANE";
constexpr int kMessageBufferSize = 256;

// pattern with its first "%d" replaced by value. The pattern comes from the
// string table: it is never used as a format.
void ReplaceNumber(const char* pattern, unsigned value, char* text, size_t size) {
    // Only the first "%d" is replaced; the rest of the pattern is copied as plain text, so "status
    // %d" with 12 gives "status 12".
    const char* marker = std::strstr(pattern, "%d");
    if (marker == nullptr) {
        std::snprintf(text, size, "%s", pattern);
        return;
    }
    std::snprintf(text, size, "%.*s%u%s", static_cast<int>(marker - pattern), pattern, value,
                  marker + 2);
}

}  // namespace

void StartupMessage(uint16_t status, char* text, size_t size) {
    if (text == nullptr || size == 0) return;
    char pattern[kMessageBufferSize];
    if (status == card::kStatusDriverNotLoaded) {
        // The texts for 45 and 47 load straight into the caller's buffer, so size limits them;
        // pattern serves only the other statuses.
        platform::LoadStringResource(kDriverNotLoadedText, text, static_cast<int>(size));
    } else if (status == card::kStatusNoCard) {
        platform::LoadStringResource(kNoCardText, text, static_cast<int>(size));
    } else {
        platform::LoadStringResource(kInitFailedText, pattern, kMessageBufferSize);
        ReplaceNumber(pattern, status, text, size);
    }
}

int32_t StartupCheck(framework::DriverInstance* instance) {
    CorvaneInstance& record = Record(instance);
    (void)card::Load(card::LoadAttempt::UnlessLoaded);  // absent: initbus answers 45
    const uint16_t status = card::InitBus();
    if (status == card::kStatusOk) {
        const uint16_t closed = card::ExitBus();
        // ready is set as soon as initbus succeeds, even when exitbus then fails and the result is
        // -1.
        record.ready = 1;
        return closed == card::kStatusOk ? 0 : -1;
    }
    char text[kMessageBufferSize];
    StartupMessage(status, text, sizeof text);
    platform::ShowMessage(text, kMessageTitle, platform::MessageIcon::Error);
    return -1;
}

}  // namespace corvane
