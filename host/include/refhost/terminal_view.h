// A run for people: one line per command with the meaning of its result, and
// per cycle either nothing (only failures, faults and changes of a decoded
// error or status variable), a plain line, or a labelled block redrawn in
// place with ANSI codes, fitted to the terminal's width: a header, the chosen
// inputs and outputs under a ruler of bit numbers, the chosen words with
// their numbers in decimal and hex, and the decoded variables. Load failures
// and warnings go to the error stream.
#pragma once

#include <cstdint>
#include <map>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

#include "refhost/runner.h"
#include "refhost/view_setup.h"

namespace refhost {

class TerminalView : public RunObserver {
public:
    enum class CycleLines {
        None,    // only cycles with a failure or a fault, and decoded changes
        Plain,   // one line per cycle
        Redraw,  // a block redrawn in place (ANSI terminal)
    };
    TerminalView(std::ostream& out, std::ostream& err, const Host& host, ViewSetup setup,
                 CycleLines cycleLines);
    void OnLoad(const std::string& driver, bool ok, const std::string& error);
    void OnWarning(const std::string& message);
    void OnCommand(const CallRecord& call) override;
    void OnCycle(const CycleRecord& cycle) override;
    void OnFinish(const RunSummary& summary) override;

private:
    uint32_t Width() const;
    std::vector<DecodedVariable> Decoded() const;
    // The chosen bits and words and the decoded variables, labelled.
    std::vector<std::string> VariableBlock(const std::vector<DecodedVariable>& decoded) const;
    std::string PlainLine(const CycleRecord& cycle, const std::string& results,
                          const std::vector<DecodedVariable>& decoded) const;
    void ShowDecodedChanges(uint32_t cycle, const std::vector<DecodedVariable>& decoded);
    void EndRedraw() { drawnLines_ = 0; }

    std::ostream& out_;
    std::ostream& err_;
    const Host& host_;
    ViewSetup setup_;
    CycleLines cycleLines_;
    int drawnLines_ = 0;  // lines of the block last drawn in place
    // Decoded meanings last shown, by (instance, kind, number).
    std::map<std::tuple<uint32_t, int, uint32_t>, std::string> lastMeanings_;
};

}  // namespace refhost
