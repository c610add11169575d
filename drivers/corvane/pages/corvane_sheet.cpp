/*
 * Builds the configuration sheet for one instance. A read page and a write page edit the record's
 * two tables in place, and an about page shows version 1.0 with its help button hidden. ShowSheet
 * builds the sheet on its own stack, so the sheet exists only while RunSheet runs.
 */
#include "corvane_sheet.h"

#include "corvane_instance.h"
#include "page_ids.h"

namespace corvane::pages {

using framework::sheet::WindowRole;

CorvaneSheet::CorvaneSheet(const framework::SheetContext& context)
    : readRequests(kReadPage, Record(context.instance).readRequests),
      writeRequests(kWritePage, Record(context.instance).writeRequests),
      about({.drawnButtonId = kVersionButton,
             .textId = kVersionText,
             .major = 1,
             .minor = 0,
             .helpButtonId = kHelpButton,
             .helpOwner = WindowRole::Page,
             .helpButtonShown = false}),
      pages_{{{kReadPageDialog, kReadPageTitle, &readRequests},
              {kWritePageDialog, kWritePageTitle, &writeRequests},
              {kAboutDialog, kAboutTitle, &about}}},
      definition_{kCaptionText, kCaptionSize, pages_} {}

int32_t ShowSheet(framework::WindowHandle parent, framework::SheetContext* context,
                  uint32_t instanceNumber) {
    // Returns -1 when there is no context or instance, before any record is touched.
    if (context == nullptr || context->instance == nullptr) return -1;
    CorvaneSheet sheet(*context);
    return framework::sheet::RunSheet(parent, sheet.Definition(), instanceNumber);
}

}  // namespace corvane::pages
