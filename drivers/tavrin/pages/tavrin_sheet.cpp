/*
 * Builds the sheet's five pages, each over its own SheetRecords view of one context, pairs each
 * with its dialog and title, and hands the resulting definition to RunSheet.
 */
#include "tavrin_sheet.h"

#include "page_ids.h"

namespace tavrin::pages {

using framework::sheet::WindowRole;

// Members are initialised in declaration order: the pages exist before pages_ takes their
// addresses, and pages_ exists before definition_ is built from it, so reordering the header's
// fields would break this.
TavrinSheet::TavrinSheet(const framework::SheetContext& context)
    : requests(RecordsOf(context)),
      port(RecordsOf(context)),
      watchdogs(RecordsOf(context), ListKind::Watchdogs),
      initFrames(RecordsOf(context), ListKind::InitFrames),
      helpAbout({.drawnButtonId = kVersionButton,
                 .textId = kDriverNameText,
                 .major = 1,
                 .minor = 1,
                 .helpButtonId = kHelpButton,
                 .helpOwner = WindowRole::Sheet}),
      pages_{{{kRequestDialog, kRequestsTitle, &requests},
              {kPortDialog, kPortTitle, &port},
              {kWatchdogDialog, kWatchdogsTitle, &watchdogs},
              {kInitFrameDialog, kInitFramesTitle, &initFrames},
              {kHelpDialog, kHelpTitle, &helpAbout}}},
      definition_{kCaptionText, kCaptionSize, pages_} {}

int32_t ShowSheet(framework::WindowHandle parent, framework::SheetContext* context,
                  uint32_t instanceNumber) {
    // A null context gives -1 and builds no sheet.
    if (context == nullptr) return -1;
    // The sheet lives in this frame, so the page addresses in its definition are valid only during
    // the RunSheet call.
    TavrinSheet sheet(*context);
    return framework::sheet::RunSheet(parent, sheet.Definition(), instanceNumber);
}

}  // namespace tavrin::pages
