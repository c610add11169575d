/*
 * Writes the host's events in two forms: JsonLinesView puts one JSON object per event on its own
 * line, flushed at once, with "event" set to load, command, cycle or end, while this TerminalView
 * prints short text lines. Variables and fault counts are read from the host at the moment of each
 * event, and both views show only the first showWords words, capped at the host's word count.
 * JsonString quotes driver names, command names, messages and errors for JSON.
 */
#include "refhost/views.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

namespace refhost {

namespace {

// showWords 10 with 4 words gives 4, so Words() is never indexed past its end.
uint32_t ShownWords(const Host& host, uint32_t showWords) {
    return std::min(showWords, host.Variables().WordCount());
}

// An empty list gives "[]"; a comma precedes every fault but the first.
std::string FaultsJson(const std::vector<Fault>& faults) {
    std::string text = "[";
    for (size_t i = 0; i < faults.size(); ++i) {
        if (i != 0) text += ",";
        text += "{\"kind\":" + JsonString(FaultKindName(faults[i].kind)) +
                ",\"message\":" + JsonString(faults[i].message) + "}";
    }
    return text + "]";
}

// A call not made gets null instead of a number.
std::string ResultJson(const CallRecord& call) {
    return call.called ? std::to_string(call.result) : "null";
}

std::string ResultText(const CallRecord& call) {
    return call.called ? std::to_string(call.result) : "refused";
}

}  // namespace

std::string JsonString(const std::string& text) {
    std::string quoted = "\"";
    for (char c : text) {
        // The test below uses the unsigned byte: a signed char holding 0x80 or above is negative
        // and would count as below 0x20 if compared as c.
        const auto byte = static_cast<unsigned char>(c);
        switch (c) {
            case '"':
                quoted += "\\\"";
                break;
            case '\\':
                quoted += "\\\\";
                break;
            case '\n':
                quoted += "\\n";
                break;
            case '\r':
                quoted += "\\r";
                break;
            case '\t':
                quoted += "\\t";
                break;
            default:
                if (byte < 0x20) {
                    char escape[8];
                    std::snprintf(escape, sizeof escape, "\\u%04x", byte);
                    quoted += escape;
                } else {
                    quoted += c;
                }
        }
    }
    return quoted + "\"";
}

// --- JSON lines ---

JsonLinesView::JsonLinesView(std::ostream& out, const Host& host, uint32_t showWords)
    : out_(out), host_(host), showWords_(showWords) {}

void JsonLinesView::OnLoad(const std::string& driver, bool ok, const std::string& error) {
    out_ << "{\"event\":\"load\",\"driver\":" << JsonString(driver)
         << ",\"ok\":" << (ok ? "true" : "false");
    // The error key appears only for a failed load.
    if (!ok) out_ << ",\"error\":" << JsonString(error);
    out_ << "}\n" << std::flush;
}

void JsonLinesView::OnCommand(const CallRecord& call) {
    out_ << "{\"event\":\"command\",\"instance\":" << call.instance
         << ",\"command\":" << JsonString(CommandName(call.command)) << ",\"code\":" << call.command
         << ",\"result\":" << ResultJson(call);
    // A made call reports its table index and a refused one the host's error, never both.
    if (call.called) {
        out_ << ",\"tableIndex\":" << call.tableIndex;
    } else {
        out_ << ",\"error\":" << JsonString(call.hostError);
    }
    out_ << ",\"faults\":" << FaultsJson(call.faults) << "}\n" << std::flush;
}

void JsonLinesView::OnCycle(const CycleRecord& cycle) {
    const HostVariables& variables = host_.Variables();
    out_ << "{\"event\":\"cycle\",\"cycle\":" << cycle.cycle << ",\"ms\":" << cycle.elapsedMs
         << ",\"results\":[";
    for (size_t i = 0; i < cycle.uses.size(); ++i) {
        const UseCycle& use = cycle.uses[i];
        out_ << (i == 0 ? "" : ",") << "{\"instance\":" << use.instance
             << ",\"read\":" << ResultJson(use.read) << ",\"write\":" << ResultJson(use.write)
             << "}";
    }
    out_ << "],\"inputs\":\"" << variables.InputString() << "\",\"outputs\":\""
         << variables.OutputString() << "\",\"words\":[";
    for (uint32_t n = 0; n < ShownWords(host_, showWords_); ++n) {
        out_ << (n == 0 ? "" : ",") << variables.Words()[n];
    }
    // faultTotal comes from the host's fault log, while faults holds only this cycle's record.
    out_ << "],\"faultTotal\":" << host_.Faults().Total()
         << ",\"faults\":" << FaultsJson(cycle.faults) << "}\n"
         << std::flush;
}

void JsonLinesView::OnFinish(const RunSummary& summary) {
    const FaultLog& faults = host_.Faults();
    out_ << "{\"event\":\"end\",\"ok\":" << (summary.ok ? "true" : "false")
         << ",\"commands\":" << summary.commands << ",\"failures\":" << summary.failures
         << ",\"cycles\":" << summary.cycles << ",\"overruns\":" << summary.overruns
         << ",\"elapsedMs\":" << summary.elapsedMs << ",\"faults\":{";
    // One key per fault kind in enum order, zero counts included.
    for (size_t k = 0; k < kFaultKindCount; ++k) {
        const auto kind = static_cast<FaultKind>(k);
        out_ << (k == 0 ? "" : ",") << JsonString(FaultKindName(kind)) << ":" << faults.Count(kind);
    }
    out_ << "}}\n" << std::flush;
}

// --- terminal ---

TerminalView::TerminalView(std::ostream& out, const Host& host, uint32_t showWords,
                           CycleLines cycleLines)
    : out_(out), host_(host), showWords_(showWords), cycleLines_(cycleLines) {}

// Shown words joined by single spaces; empty when none are shown.
std::string TerminalView::WordsText() const {
    std::ostringstream text;
    for (uint32_t n = 0; n < ShownWords(host_, showWords_); ++n) {
        text << (n == 0 ? "" : " ") << host_.Variables().Words()[n];
    }
    return text.str();
}

// With no lines counted, the next redraw starts at the cursor instead of moving up.
void TerminalView::EndRedraw() { drawnLines_ = 0; }

void TerminalView::OnLoad(const std::string& driver, bool ok, const std::string& error) {
    if (ok) {
        out_ << "driver " << driver << " loaded\n";
    } else {
        out_ << "driver " << driver << " NOT loaded: " << error << "\n";
    }
    out_ << std::flush;
}

// EndRedraw first, so this line is not erased by the next redraw.
void TerminalView::OnCommand(const CallRecord& call) {
    EndRedraw();
    out_ << "instance " << call.instance << ": " << CommandName(call.command) << " -> "
         << ResultText(call);
    // A refused call shows the host's reason, a create or Close its table index, and any other
    // call nothing more.
    if (!call.called) {
        out_ << " (" << call.hostError << ")";
    } else if (IsCreate(call.command) || call.command == framework::Close) {
        out_ << " (tableIndex " << call.tableIndex << ")";
    }
    out_ << "\n";
    for (const Fault& fault : call.faults) {
        out_ << "  FAULT [" << FaultKindName(fault.kind) << "] " << fault.message << "\n";
    }
    out_ << std::flush;
}

void TerminalView::OnCycle(const CycleRecord& cycle) {
    bool failed = false;
    std::ostringstream results;
    for (const UseCycle& use : cycle.uses) {
        failed = failed || !use.read.Succeeded() || !use.write.Succeeded();
        results << " #" << use.instance << " r=" << ResultText(use.read)
                << " w=" << ResultText(use.write);
    }
    const HostVariables& variables = host_.Variables();
    if (cycleLines_ == CycleLines::Redraw) {
        // Moves up over the last block and erases to the end of the screen: "\x1b[4A\x1b[J" after
        // a block.
        if (drawnLines_ != 0) out_ << "\x1b[" << drawnLines_ << "A\x1b[J";
        out_ << "cycle " << cycle.cycle << "  " << cycle.elapsedMs << " ms " << results.str()
             << "  faults " << host_.Faults().Total() << "\n"
             << "in  " << variables.InputString() << "\n"
             << "out " << variables.OutputString() << "\n"
             << "words " << WordsText() << "\n";
        // The block is always four lines: header, in, out and words.
        drawnLines_ = 4;
        // Any fault ends the redraw, so the next block is drawn under the fault lines instead of
        // over them.
        for (const Fault& fault : cycle.faults) {
            out_ << "  FAULT [" << FaultKindName(fault.kind) << "] " << fault.message << "\n";
            EndRedraw();  // keep the fault on screen
        }
    } else if (cycleLines_ == CycleLines::Plain || failed || !cycle.faults.empty()) {
        // Reached in Plain mode, or in the other non-Redraw modes only for a failed or faulting
        // cycle; quiet cycles there print nothing.
        out_ << "cycle " << cycle.cycle << " " << cycle.elapsedMs << "ms" << results.str()
             << " in=" << variables.InputString() << " out=" << variables.OutputString()
             << " words=" << WordsText() << "\n";
        for (const Fault& fault : cycle.faults) {
            out_ << "  FAULT [" << FaultKindName(fault.kind) << "] " << fault.message << "\n";
        }
    }
    out_ << std::flush;
}

// EndRedraw first so the summary is not taken for part of a block.
void TerminalView::OnFinish(const RunSummary& summary) {
    EndRedraw();
    const HostVariables& variables = host_.Variables();
    const FaultLog& faults = host_.Faults();
    out_ << "cycles " << summary.cycles << " in " << summary.elapsedMs << " ms, "
         << summary.overruns << " late; commands " << summary.commands << ", failed "
         << summary.failures << "\n"
         << "inputs  " << variables.InputString() << "\n"
         << "outputs " << variables.OutputString() << "\n"
         << "words   " << WordsText() << "\n"
         << "driver faults:";
    for (size_t k = 0; k < kFaultKindCount; ++k) {
        const auto kind = static_cast<FaultKind>(k);
        out_ << " " << FaultKindName(kind) << " " << faults.Count(kind);
    }
    out_ << "\n" << (summary.ok ? "OK" : "FAILED") << "\n" << std::flush;
}

}  // namespace refhost
