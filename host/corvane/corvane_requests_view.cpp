/*
 * Wraps a TerminalView so that corvane's configured requests, with their status-word values,
 * appear under the usual run output. Calls are passed on to the wrapped view, and then the request
 * block is printed. drawnLines_ counts the lines of that block, so that redraw mode can erase it
 * with an ANSI cursor-up and clear-to-end before the wrapped view redraws. In plain mode the block
 * is printed again only when the status values differ from the ones last shown. IsCorvane
 * recognises a corvane library by its file name.
 */
#include "corvane_requests_view.h"

#include <algorithm>
#include <cctype>
#include <utility>

namespace refhost::corvane_view {

RequestsView::RequestsView(std::ostream& out, const Host& host, TerminalView& wrapped,
                           std::vector<ShownRequest> requests, TerminalView::CycleLines cycleLines)
    : out_(out),
      host_(host),
      wrapped_(wrapped),
      requests_(std::move(requests)),
      cycleLines_(cycleLines) {}

// Returns one value per request, in the order of requests_, with 0 for any status that is not a
// word inside the host's table. This lets two snapshots be compared element by element.
std::vector<uint16_t> RequestsView::StatusValues() const {
    std::vector<uint16_t> values;
    const HostVariables& variables = host_.Variables();
    for (const ShownRequest& shown : requests_) {
        const auto& status = shown.request.status;
        values.push_back(status.kind == ::corvane::kWordVariable &&
                                 status.index < variables.WordCount()
                             ? variables.Words()[status.index]
                             : uint16_t{0});
    }
    return values;
}

void RequestsView::Print() {
    const HostVariables& variables = host_.Variables();
    int lines = 0;
    for (size_t i = 0; i < requests_.size(); ++i) {
        const ShownRequest& shown = requests_[i];
        // A heading is printed before each run of consecutive requests from the same instance.
        // LoadRequests returns them grouped by instance, so each instance gets one heading.
        if (i == 0 || requests_[i - 1].instance != shown.instance) {
            out_ << "corvane instance " << shown.instance << ", requests (status word=value):\n";
            ++lines;
        }
        out_ << "  " << RequestLine(shown, variables.Words(), variables.WordCount()) << "\n";
        ++lines;
    }
    out_ << std::flush;
    // The count covers the headings and the request lines. One instance with three requests gives
    // 4, which is the number of lines OnCycle moves up to erase.
    drawnLines_ = lines;
    shownStatuses_ = StatusValues();
    printedOnce_ = true;
}

void RequestsView::OnCommand(const CallRecord& call) {
    drawnLines_ = 0;  // what was printed stays above the command's line
    wrapped_.OnCommand(call);
}

void RequestsView::OnCycle(const CycleRecord& cycle) {
    // With no requests to show, this view only forwards the cycle.
    if (requests_.empty()) {
        wrapped_.OnCycle(cycle);
        return;
    }
    if (cycleLines_ == TerminalView::CycleLines::Redraw) {
        // Take our lines away so that the wrapped view finds its block
        // right above the cursor, then draw them again under it.
        if (drawnLines_ != 0) out_ << "\x1b[" << drawnLines_ << "A\x1b[J" << std::flush;
        wrapped_.OnCycle(cycle);
        Print();
        return;
    }
    // In a mode other than Redraw or Plain, nothing is printed here, and the block appears only at
    // the end.
    wrapped_.OnCycle(cycle);
    // The first cycle always prints the block. Later cycles print it only when some status value
    // has changed, for example a status word going from 0 to 3.
    if (cycleLines_ == TerminalView::CycleLines::Plain &&
        (!printedOnce_ || StatusValues() != shownStatuses_)) {
        Print();
    }
}

void RequestsView::OnFinish(const RunSummary& summary) {
    // The final block is printed after the wrapped view's summary, and the reset makes sure no
    // cursor-up erasure refers to lines that came before it.
    drawnLines_ = 0;
    wrapped_.OnFinish(summary);
    if (!requests_.empty()) Print();
}

bool IsCorvane(const std::string& driverPath) {
    const size_t slash = driverPath.find_last_of("/\\");
    std::string name = driverPath.substr(slash == std::string::npos ? 0 : slash + 1);
    std::transform(name.begin(), name.end(), name.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    // rfind at position 0 works as a prefix test: "corvane.so" matches, while "corvane2.so" and
    // "mycorvane.so" do not.
    return name.rfind("corvane.", 0) == 0;
}

}  // namespace refhost::corvane_view
