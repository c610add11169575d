// A list page of requests (the read table or the write table): one line per
// request under a header line, both in the fixed-pitch font, and "Modifier"
// (or a double-click on a line) to edit the selected request in its dialog.
// The pages edit the live instance's tables in place, and only while the
// host's executor is stopped.
#pragma once

#include <cstdint>

#include "corvane_instance.h"
#include "framework/sheet/page.h"
#include "function_tables.h"

namespace corvane::pages {

struct RequestPageDefinition {
    FunctionTable table;
    int listId;
    int editButtonId;   // "Modifier"
    uint16_t dialogId;  // the request dialog
};

// The read page's and the write page's controls and dialog.
extern const RequestPageDefinition kReadPage;
extern const RequestPageDefinition kWritePage;

class RequestPage : public framework::sheet::Page {
public:
    // requests: the table of the live instance that this page edits.
    RequestPage(const RequestPageDefinition& definition, ExchangeRequest* requests)
        : definition_(definition), requests_(requests) {}

    void OnCreate(framework::sheet::PageView& view) override;
    void OnCommand(framework::sheet::PageView& view, int id,
                   framework::sheet::ControlEvent event) override;

private:
    void Fill(framework::sheet::PageView& view);
    void Edit(framework::sheet::PageView& view);

    RequestPageDefinition definition_;
    ExchangeRequest* requests_;
};

}  // namespace corvane::pages
