/*
 * Reports the run as JSON Lines. Each event (load, view, warning, command, cycle, end) becomes one
 * object ending in a newline and is flushed at once. Table contents and fault totals are read from
 * the Host when the event is written, and the optional decoder adds meanings and decoded
 * variables. Text values go through JsonString, and faults become arrays of kind/message objects.
 */
#include "refhost/json_lines_view.h"

#include <cstdio>
#include <utility>

namespace refhost {
namespace {

std::string FaultsJson(const std::vector<Fault>& faults) {
    std::string text = "[";
    for (size_t i = 0; i < faults.size(); ++i) {
        if (i != 0) text += ",";
        text += "{\"kind\":" + JsonString(FaultKindName(faults[i].kind)) +
                ",\"message\":" + JsonString(faults[i].message) + "}";
    }
    return text + "]";
}

// null marks a call the host refused before reaching the driver, unlike any integer result the
// driver returned.
std::string ResultJson(const CallRecord& call) {
    return call.called ? std::to_string(call.result) : "null";
}

std::string DecodedJson(const std::vector<DecodedVariable>& decoded) {
    std::string text = "[";
    for (size_t i = 0; i < decoded.size(); ++i) {
        const DecodedVariable& d = decoded[i];
        if (i != 0) text += ",";
        text += "{\"instance\":" + std::to_string(d.instance) +
                ",\"kind\":" + JsonString(VariableKindName(d.kind)) +
                ",\"number\":" + std::to_string(d.number) +
                ",\"value\":" + std::to_string(d.value) + ",\"meaning\":" + JsonString(d.meaning) +
                ",\"alarm\":" + (d.alarm ? "true" : "false") + "}";
    }
    return text + "]";
}

}  // namespace

std::string JsonString(const std::string& text) {
    std::string quoted = "\"";
    for (char c : text) {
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

JsonLinesView::JsonLinesView(std::ostream& out, const Host& host, ViewSetup setup)
    : out_(out), host_(host), setup_(std::move(setup)) {}

void JsonLinesView::OnLoad(const std::string& driver, bool ok, const std::string& error) {
    out_ << "{\"event\":\"load\",\"driver\":" << JsonString(driver)
         << ",\"ok\":" << (ok ? "true" : "false");
    if (!ok) out_ << ",\"error\":" << JsonString(error);
    out_ << "}\n";
    // The view line is written only after a successful load. Below limits each chosen set to the
    // numbers that exist in its table.
    if (ok) {
        const HostVariables& variables = host_.Variables();
        out_ << "{\"event\":\"view\",\"words\":"
             << JsonString(setup_.words.Below(variables.WordCount()).Text())
             << ",\"inputs\":" << JsonString(setup_.inputs.Below(variables.InputCount()).Text())
             << ",\"outputs\":" << JsonString(setup_.outputs.Below(variables.OutputCount()).Text())
             << "}\n";
    }
    out_ << std::flush;
}

void JsonLinesView::OnWarning(const std::string& message) {
    out_ << "{\"event\":\"warning\",\"message\":" << JsonString(message) << "}\n" << std::flush;
}

void JsonLinesView::OnCommand(const CallRecord& call) {
    out_ << "{\"event\":\"command\",\"instance\":" << call.instance
         << ",\"command\":" << JsonString(CommandName(call.command)) << ",\"code\":" << call.command
         << ",\"result\":" << ResultJson(call);
    // A table index and meaning exist only when the driver ran; a refused call reports the host's
    // error instead.
    if (call.called) {
        out_ << ",\"tableIndex\":" << call.tableIndex;
        const std::string meaning =
            setup_.decoder != nullptr ? setup_.decoder->ResultMeaning(call, host_) : std::string();
        if (!meaning.empty()) out_ << ",\"meaning\":" << JsonString(meaning);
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
    // These strings contain only '0' and '1', so they are written without escaping.
    out_ << "],\"inputs\":\"" << variables.InputString() << "\",\"outputs\":\""
         << variables.OutputString() << "\",\"words\":[";
    bool first = true;
    // Only chosen word numbers below WordCount are written, counted from word 0.
    for (uint32_t n : setup_.words.Below(variables.WordCount()).Numbers()) {
        out_ << (first ? "" : ",") << variables.Words()[n];
        first = false;
    }
    out_ << "],\"decoded\":"
         << DecodedJson(setup_.decoder != nullptr ? setup_.decoder->Decode(variables)
                                                  : std::vector<DecodedVariable>{})
         << ",\"faultTotal\":" << host_.Faults().Total()
         << ",\"faults\":" << FaultsJson(cycle.faults) << "}\n"
         << std::flush;
}

void JsonLinesView::OnFinish(const RunSummary& summary) {
    const FaultLog& faults = host_.Faults();
    out_ << "{\"event\":\"end\",\"ok\":" << (summary.ok ? "true" : "false")
         << ",\"interrupted\":" << (summary.interrupted ? "true" : "false")
         << ",\"commands\":" << summary.commands << ",\"failures\":" << summary.failures
         << ",\"cycles\":" << summary.cycles << ",\"overruns\":" << summary.overruns
         << ",\"elapsedMs\":" << summary.elapsedMs << ",\"faults\":{";
    // Every FaultKind gets a count, in enum order from 0 to kFaultKindCount - 1, including kinds
    // that never occurred.
    for (size_t k = 0; k < kFaultKindCount; ++k) {
        const auto kind = static_cast<FaultKind>(k);
        out_ << (k == 0 ? "" : ",") << JsonString(FaultKindName(kind)) << ":" << faults.Count(kind);
    }
    out_ << "}}\n" << std::flush;
}

}  // namespace refhost
