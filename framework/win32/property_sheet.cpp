// The sheet on Windows: a modal property sheet (no Apply button, the first
// page shown, no sheet callback) over the dialog templates of the library's
// own resources, one dialog page per model.
#include <windows.h>
// after windows.h
#include <commctrl.h>

#include <string>
#include <vector>

#include "dialog_page.h"
#include "framework/sheet/sheet.h"
#include "platform/resources.h"

namespace framework::sheet {

// Builds one dialog page for each present page definition, in the sheet's order, and runs the
// sheet modally; returns -1 when no page is present or PropertySheetA answers below zero, else its
// result.
int32_t RunSheet(WindowHandle parent, const SheetDefinition& sheet, uint32_t instanceNumber) {
    std::vector<const PageDefinition*> present;
    for (const PageDefinition& page : sheet.pages) {
        if (page.present) present.push_back(&page);
    }
    const size_t count = present.size();
    if (count == 0) return -1;
    const auto module = static_cast<HINSTANCE>(platform::ModuleHandle());
    const std::string caption = SheetCaption(sheet, instanceNumber);
    std::vector<std::string> titles;
    std::vector<win32::PageBinding> bindings;
    // Both vectors are sized before any push_back so they never reallocate: each page keeps
    // titles[i].c_str() and &bindings[i], which must stay valid until PropertySheetA returns.
    titles.reserve(count);
    bindings.reserve(count);
    for (const PageDefinition* page : present) {
        titles.push_back(PageTitle(*page));
        bindings.push_back({page->page, {}});
    }
    // Value-initialized, so every PROPSHEETPAGEA field left unset is zero.
    std::vector<PROPSHEETPAGEA> pages(count);
    for (size_t i = 0; i < count; ++i) {
        PROPSHEETPAGEA& page = pages[i];
        page.dwSize = sizeof page;
        page.dwFlags = PSP_USETITLE;
        page.hInstance = module;
        page.pszTemplate = MAKEINTRESOURCEA(present[i]->dialogId);
        page.pfnDlgProc = win32::PageProc;
        page.pszTitle = titles[i].c_str();
        // PageProc finds its model and view through this binding.
        page.lParam = reinterpret_cast<LPARAM>(&bindings[i]);
    }
    PROPSHEETHEADERA header{};
    header.dwSize = sizeof header;
    // PSH_PROPSHEETPAGE makes ppsp an array of page structures rather than page handles.
    header.dwFlags = PSH_PROPSHEETPAGE | PSH_NOAPPLYNOW;
    header.hwndParent = static_cast<HWND>(parent);
    header.hInstance = module;
    header.pszCaption = caption.c_str();
    header.nPages = static_cast<UINT>(count);
    header.nStartPage = 0;
    header.ppsp = pages.data();
    const INT_PTR result = PropertySheetA(&header);
    return result < 0 ? -1 : static_cast<int32_t>(result);
}

}  // namespace framework::sheet
