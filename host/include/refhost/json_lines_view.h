// A run as JSON lines, one object a line, for scripts and tests:
//   {"event":"load","driver":...,"ok":...,"error":...}
//   {"event":"view","words":"0-7,18-19","inputs":"0-63","outputs":"0-63"}
//   {"event":"warning","message":...}
//   {"event":"command","instance":1,"command":"Start","code":0,"result":3,
//    "tableIndex":0,"meaning":"COM3 open","faults":[...]}   ("meaning" when
//    known; "result":null and "error" when the host refused the call)
//   {"event":"cycle","cycle":1,"ms":0,"results":[{"instance":1,"read":0,
//    "write":0}],"inputs":"0101...","outputs":"1000...","words":[...],
//    "decoded":[{"instance":1,"kind":"word","number":18,"value":65535,
//    "meaning":...,"alarm":true}],"faultTotal":0,"faults":[...]}
//   {"event":"end","ok":true,"interrupted":false,"commands":..,"failures":..,
//    "cycles":..,"overruns":..,"elapsedMs":..,"faults":{"bit":0,...}}
// "inputs" and "outputs" hold every bit of the host, variable 0 first;
// "words" the values of the chosen words, in increasing word order (the
// "view" event lists them).
#pragma once

#include <ostream>
#include <string>

#include "refhost/runner.h"
#include "refhost/view_setup.h"

namespace refhost {

// A JSON string literal, quotes included.
std::string JsonString(const std::string& text);

class JsonLinesView : public RunObserver {
public:
    JsonLinesView(std::ostream& out, const Host& host, ViewSetup setup);
    void OnLoad(const std::string& driver, bool ok, const std::string& error);
    void OnWarning(const std::string& message);
    void OnCommand(const CallRecord& call) override;
    void OnCycle(const CycleRecord& cycle) override;
    void OnFinish(const RunSummary& summary) override;

private:
    std::ostream& out_;
    const Host& host_;
    ViewSetup setup_;
};

}  // namespace refhost
