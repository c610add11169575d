// tavrin's configuration sheet: requests, port, watch-dog frames,
// initialisation frames, and the Help/About page.
#pragma once

#include <array>
#include <cstdint>

#include "entry_pages.h"
#include "framework/driver.h"
#include "framework/sheet/help_about_page.h"
#include "framework/sheet/sheet.h"
#include "port_page.h"

namespace tavrin::pages {

// The pages of one sheet over the three records of a SheetContext.
class TavrinSheet {
public:
    explicit TavrinSheet(const framework::SheetContext& context);
    TavrinSheet(const TavrinSheet&) = delete;
    TavrinSheet& operator=(const TavrinSheet&) = delete;

    const framework::sheet::SheetDefinition& Definition() const { return definition_; }

    RequestPage requests;
    PortPage port;
    FramePage watchdogs;
    FramePage initFrames;
    framework::sheet::HelpAboutPage helpAbout;

private:
    std::array<framework::sheet::PageDefinition, 5> pages_;
    framework::sheet::SheetDefinition definition_;
};

// The driver's showSheet.
int32_t ShowSheet(framework::WindowHandle parent, framework::SheetContext* context,
                  uint32_t instanceNumber);

}  // namespace tavrin::pages
