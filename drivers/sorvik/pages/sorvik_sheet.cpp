/*
 * Builds the sheet's four pages over the host's live instance and its opening reference copy, then
 * runs them. The general and stations pages get both records and the Status page only the live
 * one; the page table feeds the sheet definition.
 */
#include "sorvik_sheet.h"

#include "framework/host_abi.h"
#include "page_ids.h"

namespace sorvik::pages {

using framework::sheet::WindowRole;

// The Status page's entry is flagged present only when online was exactly 1 at opening.
SorvikSheet::SorvikSheet(const framework::SheetContext& context, uint32_t online)
    : general(Record(context.instance), Record(context.reference)),
      stations(Record(context.instance), Record(context.reference)),
      status(Record(context.instance)),
      helpAbout({.drawnButtonId = kVersionButton,
                 .textId = kVersionText,
                 .major = 1,
                 .minor = 1,
                 .helpButtonId = kHelpButton,
                 .helpOwner = WindowRole::Page}),
      pages_{{{kGeneralDialog, kGeneralTitle, &general},
              {kStationsDialog, kStationsTitle, &stations},
              {kStatusDialog, kStatusTitle, &status, online == 1},
              {kHelpDialog, kHelpTitle, &helpAbout}}},
      definition_{kCaptionText, kCaptionSize, pages_} {}

int32_t ShowSheet(framework::WindowHandle parent, framework::SheetContext* context,
                  uint32_t instanceNumber) {
    if (context == nullptr) return -1;
    const framework::HostContext* host = framework::CurrentContext();
    // With no host context, online counts as 0, so the Status page is left out.
    SorvikSheet sheet(*context, host != nullptr ? host->online : 0);
    return framework::sheet::RunSheet(parent, sheet.Definition(), instanceNumber);
}

}  // namespace sorvik::pages
