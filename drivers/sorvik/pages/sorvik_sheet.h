// sorvik's configuration sheet: the general page, the stations page, the
// Status page while the host is online, and the Help/About page. The pages
// edit the live instance; the sheet's opening copy serves their "Annuler".
#pragma once

#include <array>
#include <cstdint>

#include "framework/driver.h"
#include "framework/sheet/help_about_page.h"
#include "framework/sheet/sheet.h"
#include "general_page.h"
#include "stations_page.h"
#include "status_page.h"

namespace sorvik::pages {

class SorvikSheet {
public:
    // online: the host's online value when the sheet opens (the Status page
    // is present only when it is 1).
    SorvikSheet(const framework::SheetContext& context, uint32_t online);
    SorvikSheet(const SorvikSheet&) = delete;
    SorvikSheet& operator=(const SorvikSheet&) = delete;

    const framework::sheet::SheetDefinition& Definition() const { return definition_; }

    GeneralPage general;
    StationsPage stations;
    StatusPage status;
    framework::sheet::HelpAboutPage helpAbout;

private:
    std::array<framework::sheet::PageDefinition, 4> pages_;
    framework::sheet::SheetDefinition definition_;
};

// The driver's showSheet.
int32_t ShowSheet(framework::WindowHandle parent, framework::SheetContext* context,
                  uint32_t instanceNumber);

}  // namespace sorvik::pages
