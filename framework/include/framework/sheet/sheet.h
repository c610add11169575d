// A driver's configuration sheet: its caption and its pages, run modally
// (a Win32 property sheet, or natively the text form).
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "framework/driver.h"
#include "framework/sheet/page.h"

namespace framework::sheet {

// One page: its dialog template in the driver's resources, its title in the
// driver's string table, and its model. A page not present (a page shown only
// under a condition, decided when the sheet opens) is left out of the sheet.
struct PageDefinition {
    uint16_t dialogId;
    uint32_t titleId;
    Page* page;
    bool present = true;
};

struct SheetDefinition {
    uint32_t captionId;    // string table text of the caption
    uint32_t captionSize;  // bytes read of it (terminator included)
    std::span<const PageDefinition> pages;
};

inline constexpr uint32_t kPageTitleSize = 50;  // bytes read of a page title

// The caption text followed by " - # <instance number>".
std::string SheetCaption(const SheetDefinition& sheet, uint32_t instanceNumber);
// The page's title from the string table (at most kPageTitleSize - 1 bytes).
std::string PageTitle(const PageDefinition& page);

// Runs the sheet modally, owned by parent, the first present page shown, without an
// Apply button: 1 or more when the user confirmed with changes, 0 when nothing
// was changed, -1 when the sheet could not open. Windows: PropertySheetA over
// the dialog templates of the library's resources. Natively: the text form
// (text_form.h) on the terminal, or driven by the script named by
// TERVOLAN_CONFIGURE_SCRIPT; with neither, -1.
int32_t RunSheet(WindowHandle parent, const SheetDefinition& sheet, uint32_t instanceNumber);

}  // namespace framework::sheet
