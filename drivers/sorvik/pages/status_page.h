// The Status page (present while the host is online): the six status words
// with their numbers, refreshed every 300 ms from the host's word table.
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
    const SorvikInstance& instance_;
};

}  // namespace sorvik::pages
