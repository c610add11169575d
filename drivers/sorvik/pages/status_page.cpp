/*
 * Shows the six status words with their numbers, refreshed by a timer that runs from creation to
 * destruction. Each tick renumbers the fields if worderr has moved, then shows each word in four
 * hex digits, or "----" where the host's table lacks it.
 */
#include "status_page.h"

#include <cstdio>

#include "framework/driver.h"
#include "framework/host_variables.h"
#include "page_ids.h"
#include "status_words.h"

namespace sorvik::pages {

using framework::sheet::PageView;

void StatusPage::OnCreate(PageView& view) {
    ShowNumbers(view, instance_.worderr);
    view.StartTimer(kRefreshTimer, kRefreshMs);
}

void StatusPage::ShowNumbers(PageView& view, uint16_t first) {
    for (uint32_t k = 0; k < kStatusWordCount; ++k) {
        char number[24];
        // With worderr 200 the fields read "M0200 :" to "M0205 :".
        std::snprintf(number, sizeof number, "M%.4u :", first + k);
        view.SetText(kStatusNumberFields[k], number);
    }
    shownFirst_ = first;
}

// A word beyond the host's table is shown as "----": it is never read.
void StatusPage::OnTimer(PageView& view, int timerId) {
    if (timerId != kRefreshTimer) return;
    if (instance_.worderr != shownFirst_) ShowNumbers(view, instance_.worderr);
    const framework::HostContext* context = framework::CurrentContext();
    for (uint32_t k = 0; k < kStatusWordCount; ++k) {
        // Widened to 64 bits, so worderr 65535 plus 5 gives 65540 instead of wrapping.
        const int64_t word = int64_t{instance_.worderr} + k;
        char value[16] = "----";
        if (framework::WordExists(context, word)) {
            std::snprintf(value, sizeof value, "%.4X",
                          static_cast<unsigned>(framework::ReadWord(context, word)));
        }
        view.SetText(kStatusValueFields[k], value);
    }
}

void StatusPage::OnDestroy(PageView& view) { view.StopTimer(kRefreshTimer); }

}  // namespace sorvik::pages
