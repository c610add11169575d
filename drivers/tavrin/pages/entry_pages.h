// The request page and the two frame pages (watch-dogs, initialisation
// frames): their fields over the list page's rules.
#pragma once

#include "list_page.h"

namespace tavrin::pages {

class RequestPage : public ListPage<RequestEntry> {
public:
    explicit RequestPage(const SheetRecords& records);

protected:
    void PrepareFields(framework::sheet::PageView& view) override;
    void ShowFields(framework::sheet::PageView& view) override;
    bool TakeField(framework::sheet::PageView& view, int id,
                   framework::sheet::ControlEvent event) override;

private:
    bool TakeFirstVariable(framework::sheet::PageView& view);
};

// Watch-dog frames (with a period) or initialisation frames (without).
class FramePage : public ListPage<FrameEntry> {
public:
    FramePage(const SheetRecords& records, ListKind list);

protected:
    void PrepareFields(framework::sheet::PageView& view) override;
    void ShowFields(framework::sheet::PageView& view) override;
    bool TakeField(framework::sheet::PageView& view, int id,
                   framework::sheet::ControlEvent event) override;

private:
    bool hasPeriod_;
};

// Characters of a frame text taken from its edit.
inline constexpr size_t kFrameEditChars = 198;

}  // namespace tavrin::pages
