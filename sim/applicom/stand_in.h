// The stand-in's one state (per loaded library) and what every exported
// function does with it, under one lock. exports.cpp and control_api.cpp are
// the thin C faces of this class.
#pragma once

#include <array>
#include <memory>
#include <string>
#include <string_view>

#include "applicom.h"
#include "call_log.h"
#include "channel_backend.h"
#include "memory_backend.h"
#include "scenario.h"
#include "state_lock.h"

namespace applicomsim {

class StandIn {
public:
    // Made at the first call of any export, with the scenario file of
    // TERVOLAN_APPLICOM_SCENARIO applied.
    static StandIn& Instance();

    // The card-library calls; each answers the status it wrote.
    uint16_t Initbus(uint16_t* status);
    uint16_t Exitbus(uint16_t* status);
    uint16_t Watchdog(uint16_t* channel, uint16_t* buffer, uint16_t* status);
    uint16_t Readident(uint16_t* channel, uint16_t* equipment, uint16_t* buffer, uint16_t* status);
    uint16_t Transfer(FunctionId id, uint16_t* channel, uint16_t* equipment, uint16_t* count,
                      uint32_t* address, uint16_t* buffer, uint16_t* status);

    // The control API (applicom.h).
    void Reset();
    int ResetFromEnvironment();
    int Configure(std::string_view text);
    int ConfigureFile(const char* path);
    const char* LastError() const { return lastError_.c_str(); }
    int Poke(uint16_t channel, uint16_t equipment, const char* area, uint32_t address,
             uint32_t count, const void* items);
    int Peek(uint16_t channel, uint16_t equipment, const char* area, uint32_t address,
             uint32_t count, void* items);
    void SetLogging(bool on);
    uint32_t LogSize();
    bool LogEntry(uint32_t index, ApplicomSimCall* entry);
    void ClearLog();
    uint32_t CallCount(const char* function);
    uint32_t WatchdogCount(uint16_t channel, uint16_t* lastWord);
    ApplicomSimBus Bus();

private:
    StandIn();

    void ResetLocked();
    int ConfigureLocked(std::string_view text);
    int ConfigureFileLocked(const char* path);
    ApplicomSimCall Begin(FunctionId id);
    uint16_t Finish(ApplicomSimCall& call, uint16_t result, uint16_t* status);
    void Capture(ApplicomSimCall& call, const uint16_t* buffer, uint32_t words) const;
    uint16_t Admit(uint16_t channel, int equipment) const;
    uint16_t ScriptedFailure(FunctionId id, int channel, int equipment);
    void ScriptedCount(FunctionId id, int channel, int equipment, uint16_t* count);

    StateLock lock_;
    Scenario scenario_;
    MemoryBackend memory_;
    std::array<std::unique_ptr<ChannelBackend>, APPLICOM_CHANNELS> remotes_;
    std::array<ChannelBackend*, APPLICOM_CHANNELS> routes_{};  // nullptr: no card
    CallLog log_;
    std::array<uint32_t, kFunctionCount> calls_{};
    uint32_t sequence_ = 0;
    ApplicomSimBus bus_{};
    std::array<uint32_t, APPLICOM_CHANNELS> watchdogCalls_{};
    std::array<uint16_t, APPLICOM_CHANNELS> watchdogLast_{};
    bool scenarioUnusable_ = false;
    std::string lastError_;
};

}  // namespace applicomsim
