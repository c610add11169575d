// A run view for corvane: the terminal view it wraps shows the run as usual,
// and under it come the configured requests with the current value of their
// status words: redrawn with the cycle block when that is redrawn in place,
// printed again whenever a status word changed when cycles are plain lines,
// and in every case once more at the end.
#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "corvane_requests.h"
#include "refhost/host.h"
#include "refhost/runner.h"
#include "refhost/views.h"

namespace refhost::corvane_view {

class RequestsView : public RunObserver {
public:
    // cycleLines: as given to the wrapped view.
    RequestsView(std::ostream& out, const Host& host, TerminalView& wrapped,
                 std::vector<ShownRequest> requests, TerminalView::CycleLines cycleLines);
    void OnCommand(const CallRecord& call) override;
    void OnCycle(const CycleRecord& cycle) override;
    void OnFinish(const RunSummary& summary) override;

private:
    std::vector<uint16_t> StatusValues() const;
    void Print();

    std::ostream& out_;
    const Host& host_;
    TerminalView& wrapped_;
    std::vector<ShownRequest> requests_;
    TerminalView::CycleLines cycleLines_;
    int drawnLines_ = 0;  // lines printed below the wrapped view's block
    std::vector<uint16_t> shownStatuses_;
    bool printedOnce_ = false;
};

// True for a driver library named corvane (corvane.so, corvane.dio, any case).
bool IsCorvane(const std::string& driverPath);

}  // namespace refhost::corvane_view
