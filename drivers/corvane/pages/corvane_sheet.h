// corvane's configuration sheet: the read requests, the write requests and
// the Help/About page.
#pragma once

#include <array>
#include <cstdint>

#include "framework/driver.h"
#include "framework/sheet/help_about_page.h"
#include "framework/sheet/sheet.h"
#include "request_page.h"

namespace corvane::pages {

// The pages of one sheet over the live instance of a SheetContext, whose
// tables they edit in place.
class CorvaneSheet {
public:
    explicit CorvaneSheet(const framework::SheetContext& context);
    CorvaneSheet(const CorvaneSheet&) = delete;
    CorvaneSheet& operator=(const CorvaneSheet&) = delete;

    const framework::sheet::SheetDefinition& Definition() const { return definition_; }

    RequestPage readRequests;
    RequestPage writeRequests;
    framework::sheet::HelpAboutPage about;

private:
    std::array<framework::sheet::PageDefinition, 3> pages_;
    framework::sheet::SheetDefinition definition_;
};

// The driver's showSheet.
int32_t ShowSheet(framework::WindowHandle parent, framework::SheetContext* context,
                  uint32_t instanceNumber);

}  // namespace corvane::pages
