/*
 * CheckPort decides whether the working record's port settings can take effect. It checks that the
 * two error words lie in the host's word table. A new port must pass TestPort before the live port
 * is closed. When the line settings differ, it reopens the port with them, and on a refusal it
 * reopens the live settings.
 */
#include "port_check.h"

#include "framework/range_check.h"
#include "page_ids.h"
#include "platform/resources.h"
#include "port_layer.h"

namespace tavrin::pages {
namespace {

using framework::sheet::WindowRole;

constexpr const char* kErrorCaption = "Erreur";

void Warn(framework::sheet::PageView& view, const char* text) {
    view.Message(WindowRole::Sheet, text, kErrorCaption, platform::MessageIcon::Warning,
                 platform::MessageButtons::Ok);
}

bool LineDiffers(const TavrinInstance& a, const TavrinInstance& b) {
    // The error word is not compared, so changing only it never reopens the port.
    return a.stop != b.stop || a.format != b.format || a.parity != b.parity || a.speed != b.speed ||
           a.port != b.port;
}

}  // namespace

bool CheckPort(const TavrinInstance& working, const TavrinInstance& live,
               framework::sheet::PageView& view) {
    if (framework::RangeCheck(working.errorWord, 2, framework::Words) == 0) {
        char text[128];
        platform::LoadStringResource(kOutOfRangeText, text, sizeof text);
        Warn(view, text);
        return false;
    }
    if (working.port != live.port) {
        // Port 0 is never tested, and the check returns true for it below without opening
        // anything.
        if (working.port != 0 && TestPort(working.port) < 0) {
            Warn(view, "Le port n'est pas disponible");
            return false;
        }
        // The old port is closed only after the new one has passed its test.
        ClosePort(live.port);
    }
    if (working.port == 0) return true;
    if (LineDiffers(working, live) && OpenPort(working.port, working.speed, working.parity,
                                               working.format, working.stop, 1) < 0) {
        OpenPort(live.port, live.speed, live.parity, live.format, live.stop, 0);
        Warn(view, "Configuration du port impossible");
        return false;
    }
    return true;
}

}  // namespace tavrin::pages
