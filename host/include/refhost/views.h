// What a run shows: JSON lines for scripts and tests, or a terminal view for
// people (one line per command, and per cycle either nothing, a plain line,
// or a block redrawn in place with ANSI codes).
#pragma once

#include <cstdint>
#include <ostream>
#include <string>

#include "refhost/runner.h"

namespace refhost {

// A JSON string literal, quotes included.
std::string JsonString(const std::string& text);

// One JSON object a line:
//   {"event":"load","driver":...,"ok":...,"error":...}
//   {"event":"command","instance":1,"command":"CreateDefault","code":65531,
//    "result":0,"tableIndex":0,"faults":[...]}           ("result":null and
//    "error" when the host refused the call)
//   {"event":"cycle","cycle":1,"ms":0,"results":[{"instance":1,"read":0,
//    "write":0}],"inputs":"0101...","outputs":"1000...","words":[...],
//    "faultTotal":0,"faults":[...]}
//   {"event":"end","ok":true,"commands":..,"failures":..,"cycles":..,
//    "overruns":..,"elapsedMs":..,"faults":{"bit":0,...}}
// Bit strings list variable 0 first; "words" holds the first showWords words.
class JsonLinesView : public RunObserver {
public:
    JsonLinesView(std::ostream& out, const Host& host, uint32_t showWords);
    void OnLoad(const std::string& driver, bool ok, const std::string& error);
    void OnCommand(const CallRecord& call) override;
    void OnCycle(const CycleRecord& cycle) override;
    void OnFinish(const RunSummary& summary) override;

private:
    std::ostream& out_;
    const Host& host_;
    uint32_t showWords_;
};

class TerminalView : public RunObserver {
public:
    enum class CycleLines {
        None,    // only cycles with a failure or a fault
        Plain,   // one line per cycle
        Redraw,  // a block redrawn in place (ANSI terminal)
    };
    TerminalView(std::ostream& out, const Host& host, uint32_t showWords, CycleLines cycleLines);
    void OnLoad(const std::string& driver, bool ok, const std::string& error);
    void OnCommand(const CallRecord& call) override;
    void OnCycle(const CycleRecord& cycle) override;
    void OnFinish(const RunSummary& summary) override;

private:
    std::string WordsText() const;
    void EndRedraw();

    std::ostream& out_;
    const Host& host_;
    uint32_t showWords_;
    CycleLines cycleLines_;
    int drawnLines_ = 0;  // lines of the block last drawn in place
};

}  // namespace refhost
