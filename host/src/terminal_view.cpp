/*
 * Prints the host's events as text for a person at a terminal: driver loads, warnings, each
 * command, each cycle and a final summary, with the setup's decoder, when there is one, adding
 * what results and variables mean. Cycles follow the CycleLines mode: Redraw rewrites one block in
 * place with ANSI cursor codes, Plain prints a line per cycle, and the other modes print only
 * cycles that failed or raised faults, None also reporting decoded meanings that change.
 * drawnLines_ keeps the height of the last block between calls; other output calls EndRedraw first
 * so that the next redraw does not climb over it.
 */
#include "refhost/terminal_view.h"

#include <sstream>
#include <utility>

#include "refhost/live_layout.h"

namespace refhost {
namespace {

// When call.called is false the driver was not called and result holds nothing, so "refused" is
// shown instead.
std::string ResultText(const CallRecord& call) {
    return call.called ? std::to_string(call.result) : "refused";
}

void WriteFaults(std::ostream& out, const std::vector<Fault>& faults) {
    for (const Fault& fault : faults) {
        out << "  FAULT [" << FaultKindName(fault.kind) << "] " << fault.message << "\n";
    }
}

}  // namespace

TerminalView::TerminalView(std::ostream& out, std::ostream& err, const Host& host, ViewSetup setup,
                           CycleLines cycleLines)
    : out_(out), err_(err), host_(host), setup_(std::move(setup)), cycleLines_(cycleLines) {}

// 0 when the setup gives no columns function; the function is asked at each call, so the width can
// change between cycles.
uint32_t TerminalView::Width() const { return setup_.columns ? setup_.columns() : 0; }

std::vector<DecodedVariable> TerminalView::Decoded() const {
    return setup_.decoder != nullptr ? setup_.decoder->Decode(host_.Variables())
                                     : std::vector<DecodedVariable>{};
}

void TerminalView::OnLoad(const std::string& driver, bool ok, const std::string& error) {
    if (ok) {
        out_ << "driver " << driver << " loaded";
        const DriverPlugin* plugin = setup_.decoder != nullptr ? setup_.decoder->Plugin() : nullptr;
        if (plugin != nullptr) out_ << " (results read as " << plugin->Name() << "'s)";
        out_ << "\n" << std::flush;
    } else {
        err_ << "driver " << driver << " NOT loaded: " << error << "\n" << std::flush;
    }
}

void TerminalView::OnWarning(const std::string& message) {
    EndRedraw();
    // out_ is flushed before err_ is written so that, on one terminal, the warning follows the
    // lines already printed.
    out_ << std::flush;
    err_ << "warning: " << message << "\n" << std::flush;
}

void TerminalView::OnCommand(const CallRecord& call) {
    EndRedraw();
    out_ << "instance " << call.instance << ": " << CommandName(call.command) << " -> "
         << ResultText(call);
    // detail is the note in brackets: the host's reason for a refused call, else the decoder's
    // meaning and, for create and Close, the table index, joined by "; ".
    std::string detail;
    if (!call.called) {
        detail = call.hostError;
    } else {
        if (setup_.decoder != nullptr) detail = setup_.decoder->ResultMeaning(call, host_);
        if (IsCreate(call.command) || call.command == framework::Close) {
            const std::string index = "tableIndex " + std::to_string(call.tableIndex);
            detail = detail.empty() ? index : detail + "; " + index;
        }
    }
    if (!detail.empty()) out_ << " (" << detail << ")";
    out_ << "\n";
    WriteFaults(out_, call.faults);
    out_ << std::flush;
}

std::vector<std::string> TerminalView::VariableBlock(
    const std::vector<DecodedVariable>& decoded) const {
    const HostVariables& variables = host_.Variables();
    const uint32_t width = Width();
    std::vector<std::string> lines;
    for (std::string& line : BitLines("inputs", InputBits(variables), setup_.inputs, width)) {
        lines.push_back(std::move(line));
    }
    for (std::string& line : BitLines("outputs", OutputBits(variables), setup_.outputs, width)) {
        lines.push_back(std::move(line));
    }
    const std::vector<std::string> words =
        WordLines(variables.Words(), variables.WordCount(), setup_.words, width);
    // The words heading is added only when WordLines gave lines.
    if (!words.empty()) {
        lines.push_back(FitWidth("words (number: decimal hex)", width));
        lines.insert(lines.end(), words.begin(), words.end());
    }
    for (const DecodedVariable& d : decoded) {
        for (std::string& line : WrapWidth(DecodedLine(d), width, 4))
            lines.push_back(std::move(line));
    }
    return lines;
}

std::string TerminalView::PlainLine(const CycleRecord& cycle, const std::string& results,
                                    const std::vector<DecodedVariable>& decoded) const {
    const HostVariables& variables = host_.Variables();
    std::ostringstream line;
    line << "cycle " << cycle.cycle << " " << cycle.elapsedMs << "ms" << results;
    // Ranges are cut below each count so that words[n] and the bit text never read past the host's
    // variables; an emptied range drops that part of the line.
    const NumberRanges inputs = setup_.inputs.Below(variables.InputCount());
    const NumberRanges outputs = setup_.outputs.Below(variables.OutputCount());
    const NumberRanges words = setup_.words.Below(variables.WordCount());
    if (!inputs.Empty()) {
        line << " in[" << inputs.Text() << "]=" << BitText(InputBits(variables), inputs);
    }
    if (!outputs.Empty()) {
        line << " out[" << outputs.Text() << "]=" << BitText(OutputBits(variables), outputs);
    }
    if (!words.Empty()) {
        line << " words[" << words.Text() << "]=";
        bool first = true;
        for (uint32_t n : words.Numbers()) {
            line << (first ? "" : " ") << variables.Words()[n];
            first = false;
        }
    }
    for (const DecodedVariable& d : decoded) {
        if (d.alarm) line << " | " << DecodedLine(d);
    }
    return line.str();
}

void TerminalView::ShowDecodedChanges(uint32_t cycle, const std::vector<DecodedVariable>& decoded) {
    for (const DecodedVariable& d : decoded) {
        // operator[] makes an empty entry the first time an (instance, kind, number) is seen,
        // which is how a first reading is told apart from a later one.
        std::string& last = lastMeanings_[{d.instance, static_cast<int>(d.kind), d.number}];
        const std::string now = DecodedLine(d);
        if (now == last) continue;
        // The first reading is shown only when it reports a failure.
        if (!last.empty() || d.alarm) out_ << "cycle " << cycle << ": " << now << "\n";
        last = now;
    }
}

void TerminalView::OnCycle(const CycleRecord& cycle) {
    bool failed = false;
    std::ostringstream results;
    for (const UseCycle& use : cycle.uses) {
        // Any instance whose read or write did not succeed marks the cycle failed, which makes the
        // quieter modes print it.
        failed = failed || !use.read.Succeeded() || !use.write.Succeeded();
        results << " #" << use.instance << " r=" << ResultText(use.read)
                << " w=" << ResultText(use.write);
    }
    const std::vector<DecodedVariable> decoded = Decoded();
    if (cycleLines_ == CycleLines::Redraw) {
        // ESC[nA moves up over the last block and ESC[J erases to the end of the screen; after a
        // 6-line block this writes "\x1b[6A\x1b[J".
        if (drawnLines_ != 0) out_ << "\x1b[" << drawnLines_ << "A\x1b[J";
        std::ostringstream header;
        header << "cycle " << cycle.cycle << "  " << cycle.elapsedMs << " ms " << results.str()
               << "  faults " << host_.Faults().Total();
        std::vector<std::string> lines{FitWidth(header.str(), Width())};
        for (std::string& line : VariableBlock(decoded)) lines.push_back(std::move(line));
        for (const std::string& line : lines) out_ << line << "\n";
        drawnLines_ = static_cast<int>(lines.size());
        // Fault lines are not counted in drawnLines_; EndRedraw makes the next cycle draw below
        // them.
        if (!cycle.faults.empty()) {
            WriteFaults(out_, cycle.faults);
            EndRedraw();  // keep the faults on screen
        }
    } else if (cycleLines_ == CycleLines::Plain || failed || !cycle.faults.empty()) {
        out_ << PlainLine(cycle, results.str(), decoded) << "\n";
        WriteFaults(out_, cycle.faults);
    }
    // Changes in decoded meanings are reported in None mode only.
    if (cycleLines_ == CycleLines::None) ShowDecodedChanges(cycle.cycle, decoded);
    out_ << std::flush;
}

// EndRedraw first so the summary starts below the last block.
void TerminalView::OnFinish(const RunSummary& summary) {
    EndRedraw();
    const FaultLog& faults = host_.Faults();
    if (summary.interrupted) out_ << "stopped on request: ClearOutputs, Stop and Close sent\n";
    out_ << "cycles " << summary.cycles << " in " << summary.elapsedMs << " ms, "
         << summary.overruns << " late; commands " << summary.commands << ", failed "
         << summary.failures << "\n";
    for (const std::string& line : VariableBlock(Decoded())) out_ << line << "\n";
    out_ << "driver faults:";
    // Every fault kind is listed in enum order, zero counts included.
    for (size_t k = 0; k < kFaultKindCount; ++k) {
        const auto kind = static_cast<FaultKind>(k);
        out_ << " " << FaultKindName(kind) << " " << faults.Count(kind);
    }
    out_ << "\n" << (summary.ok ? "OK" : "FAILED") << "\n" << std::flush;
}

}  // namespace refhost
