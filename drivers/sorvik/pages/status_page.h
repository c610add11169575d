// The Status page (present while the host is online): the six status words
// with their numbers, refreshed every 300 ms from the host's word table.
// When the general page moves the status words, the numbers follow at the
// next refresh, so that each value stays beside its own number.
#pragma once

#include "framework/sheet/page.h"
#include "sorvik_instance.h"

namespace sorvik::pages {

inline constexpr int kRefreshTimer = 1;
inline constexpr uint32_t kRefreshMs = 300;

class StatusPage : public framework::sheet::Page {
public:
    explicit StatusPage(const SorvikInstance& instance) : instance_(instance) {}

    void OnCreate(framework::sheet::PageView& view) override;
    void OnTimer(framework::sheet::PageView& view, int timerId) override;
    void OnDestroy(framework::sheet::PageView& view) override;

private:
    // The six numbers from first on.
    void ShowNumbers(framework::sheet::PageView& view, uint16_t first);

    const SorvikInstance& instance_;
    uint16_t shownFirst_ = 0;  // the first word number on show
};

}  // namespace sorvik::pages
