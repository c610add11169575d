/*
 * Implements the StandIn singleton, which answers each applicom library entry point from a
 * scenario under the single mutex lock_. Each call runs Begin (per-function count and sequence
 * number), argument checks, Admit (bus open, channel routed, equipment present), ScriptedFailure,
 * then the channel's backend, and ends in Finish, which stores the status and logs the call.
 * routes_ maps each channel to the in-process memory_, to a Modbus backend owned by remotes_, or
 * to null when the channel is absent. The control methods reset, configure from text or a file,
 * poke and peek memory, and read the log and counters; the *Locked variants expect lock_ to be
 * held already.
 */
#include "stand_in.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <sstream>
#include <vector>

#include "buffer_layout.h"
#include "scenario_parser.h"
#if TERVOLAN_APPLICOM_MODBUS
#include "modbus_channel.h"
#endif

namespace applicomsim {

namespace {

constexpr const char* kScenarioVariable = "TERVOLAN_APPLICOM_SCENARIO";

}  // namespace

StandIn& StandIn::Instance() {
    // The constructor resets from the environment, so the scenario named there is applied on first
    // use.
    static StandIn instance;
    return instance;
}

StandIn::StandIn() { ResetFromEnvironment(); }

// ---- Calls --------------------------------------------------------------

ApplicomSimCall StandIn::Begin(FunctionId id) {
    // Counted before any argument check, so calls rejected for null pointers still show in
    // CallCount and the log.
    ++calls_[static_cast<int>(id)];
    ApplicomSimCall call{};
    call.sequence = ++sequence_;
    const char* name = Info(id).name;
    // The name is copied with its terminator.
    std::memcpy(call.function, name, std::strlen(name) + 1);
    return call;
}

uint16_t StandIn::Finish(ApplicomSimCall& call, uint16_t result, uint16_t* status) {
    call.status = result;
    // A null status pointer still gets its result as the return value and in the log.
    if (status != nullptr) *status = result;
    log_.Add(call);
    return result;
}

void StandIn::Capture(ApplicomSimCall& call, const uint16_t* buffer, uint32_t words) const {
    // Data words are copied only while logging, capped at APPLICOM_SIM_LOG_DATA_WORDS.
    if (!log_.enabled()) return;
    call.dataWords = static_cast<uint16_t>(std::min<uint32_t>(words, APPLICOM_SIM_LOG_DATA_WORDS));
    std::copy_n(buffer, call.dataWords, call.data);
}

uint16_t StandIn::Admit(uint16_t channel, int equipment) const {
    // The checks run in a fixed order: bus closed, then unrouted or absent channel, then
    // equipment. kAny skips the equipment check, as the watchdog has no equipment.
    if (bus_.openDepth == 0) return APPLICOM_STATUS_NOT_OPEN;
    if (channel >= APPLICOM_CHANNELS || routes_[channel] == nullptr) {
        return APPLICOM_STATUS_NO_CHANNEL;
    }
    if (equipment != kAny &&
        (equipment >= APPLICOM_EQUIPMENTS || scenario_.Absent(channel, equipment))) {
        return APPLICOM_STATUS_NO_ANSWER;
    }
    return APPLICOM_STATUS_OK;
}

uint16_t StandIn::ScriptedFailure(FunctionId id, int channel, int equipment) {
    uint16_t status = APPLICOM_STATUS_OK;
    bool fired = false;
    // The loop never stops early, so each matching rule counts the call, but only the first rule
    // in list order that fires gives the status. For example, with matching rules every 2 and
    // every 3, both fire on call 6 and the first rule's status is answered.
    for (Rule& rule : scenario_.rules) {  // every matching rule counts the call
        if (rule.Matches(Rule::Type::Fail, id, channel, equipment) && rule.Fires() && !fired) {
            status = rule.value;
            fired = true;
        }
    }
    return status;
}

void StandIn::ScriptedCount(FunctionId id, int channel, int equipment, uint16_t* count) {
    bool fired = false;
    for (Rule& rule : scenario_.rules) {
        // Same order as ScriptedFailure: every matching rule counts, and the first to fire sets
        // the count.
        if (rule.Matches(Rule::Type::Count, id, channel, equipment) && rule.Fires() && !fired) {
            *count = rule.value;
            fired = true;
        }
    }
}

uint16_t StandIn::Initbus(uint16_t* status) {
    std::lock_guard guard(lock_);
    ApplicomSimCall call = Begin(FunctionId::Initbus);
    // A null status is refused before bus_ counts anything.
    if (status == nullptr) return Finish(call, APPLICOM_STATUS_BAD_ARGUMENT, status);
    ++bus_.initCalls;
    const uint16_t result =
        scenarioUnusable_ ? uint16_t{APPLICOM_STATUS_BAD_SCENARIO} : scenario_.initbus.Take();
    if (result == APPLICOM_STATUS_OK) {
        ++bus_.initSucceeded;
        // openDepth nests, so two successful initbus calls need two successful exitbus calls
        // before calls are refused again.
        ++bus_.openDepth;
    }
    return Finish(call, result, status);
}

uint16_t StandIn::Exitbus(uint16_t* status) {
    std::lock_guard guard(lock_);
    ApplicomSimCall call = Begin(FunctionId::Exitbus);
    if (status == nullptr) return Finish(call, APPLICOM_STATUS_BAD_ARGUMENT, status);
    ++bus_.exitCalls;
    // Exitbus on a closed bus does not take from the exitbus sequence.
    if (bus_.openDepth == 0) {
        ++bus_.exitWhileClosed;
        return Finish(call, APPLICOM_STATUS_NOT_OPEN, status);
    }
    const uint16_t result = scenario_.exitbus.Take();
    if (result == APPLICOM_STATUS_OK) {  // a failing exitbus leaves the library open
        ++bus_.exitSucceeded;
        --bus_.openDepth;
    }
    return Finish(call, result, status);
}

uint16_t StandIn::Watchdog(uint16_t* channel, uint16_t* buffer, uint16_t* status) {
    std::lock_guard guard(lock_);
    ApplicomSimCall call = Begin(FunctionId::Watchdog);
    if (channel == nullptr || buffer == nullptr || status == nullptr) {
        return Finish(call, APPLICOM_STATUS_BAD_ARGUMENT, status);
    }
    call.channel = *channel;
    Capture(call, buffer, 1);
    uint16_t result = Admit(*channel, kAny);
    if (result == APPLICOM_STATUS_OK)
        result = ScriptedFailure(FunctionId::Watchdog, *channel, kAny);
    if (result == APPLICOM_STATUS_OK) {
        // The count and the last word change only when the call succeeds.
        ++watchdogCalls_[*channel];
        watchdogLast_[*channel] = buffer[0];
    }
    return Finish(call, result, status);
}

uint16_t StandIn::Readident(uint16_t* channel, uint16_t* equipment, uint16_t* buffer,
                            uint16_t* status) {
    std::lock_guard guard(lock_);
    ApplicomSimCall call = Begin(FunctionId::Readident);
    if (channel == nullptr || equipment == nullptr || buffer == nullptr || status == nullptr) {
        return Finish(call, APPLICOM_STATUS_BAD_ARGUMENT, status);
    }
    call.channel = *channel;
    call.equipment = *equipment;
    uint16_t result = Admit(*channel, *equipment);
    if (result == APPLICOM_STATUS_OK) {
        result = ScriptedFailure(FunctionId::Readident, *channel, *equipment);
    }
    char type[kIdentTextBytes];
    if (result == APPLICOM_STATUS_OK) {
        // A scenario text overrides the backend. It is padded with spaces and cut to
        // kIdentTextBytes.
        const auto text = scenario_.identTexts.find(*channel * APPLICOM_EQUIPMENTS + *equipment);
        if (text != scenario_.identTexts.end()) {
            std::memset(type, ' ', sizeof type);
            std::memcpy(type, text->second.data(), std::min(text->second.size(), sizeof type));
        } else {
            result = routes_[*channel]->Identify(*channel, *equipment, type);
        }
    }
    if (result == APPLICOM_STATUS_OK) {
        // The buffer is filled only on success: the text bytes, then the channel and equipment
        // words, then zeros up to APPLICOM_IDENT_WORDS.
        for (uint32_t i = 0; i < kIdentTextBytes; ++i) {
            SetBufferByte(buffer, i, static_cast<uint8_t>(type[i]));
        }
        buffer[kIdentTextBytes / 2] = *channel;
        buffer[kIdentTextBytes / 2 + 1] = *equipment;
        std::fill(buffer + kIdentTextBytes / 2 + 2, buffer + APPLICOM_IDENT_WORDS, 0);
        Capture(call, buffer, APPLICOM_IDENT_WORDS);
    }
    return Finish(call, result, status);
}

uint16_t StandIn::Transfer(FunctionId id, uint16_t* channel, uint16_t* equipment, uint16_t* count,
                           uint32_t* address, uint16_t* buffer, uint16_t* status) {
    std::lock_guard guard(lock_);
    ApplicomSimCall call = Begin(id);
    if (channel == nullptr || equipment == nullptr || count == nullptr || address == nullptr ||
        buffer == nullptr || status == nullptr) {
        return Finish(call, APPLICOM_STATUS_BAD_ARGUMENT, status);
    }
    const FunctionInfo& function = Info(id);
    const bool write = function.kind == Kind::Write;
    call.channel = *channel;
    call.equipment = *equipment;
    call.count = *count;
    call.address = *address;
    // The word count comes from the function's buffer layout and the requested count. It is used
    // for the size limit and for logging.
    const uint32_t words = BufferWords(function.layout, *count);
    // Write data is captured before the backend runs, so the log shows what was sent even when the
    // call fails.
    if (write) Capture(call, buffer, words);

    uint16_t result = Admit(*channel, *equipment);
    if (result == APPLICOM_STATUS_OK) {  // the equipment answers
        result = ScriptedFailure(id, *channel, *equipment);
        // Checked after the scripted failure, so a scripted status takes precedence over
        // COUNT_TOO_LARGE.
        if (result == APPLICOM_STATUS_OK && words > APPLICOM_MAX_CALL_WORDS) {
            result = APPLICOM_STATUS_COUNT_TOO_LARGE;
        }
        if (result == APPLICOM_STATUS_OK) {
            ChannelBackend& backend = *routes_[*channel];
            if (write) {
                result = backend.Write(*channel, *equipment, function, *address, *count, buffer);
            } else {
                result = backend.Read(*channel, *equipment, function, *address, *count, buffer);
                if (result == APPLICOM_STATUS_OK) Capture(call, buffer, words);
            }
        }
        // Applied once the call is admitted, even when it failed, so a count rule can change the
        // count of a failing call.
        ScriptedCount(id, *channel, *equipment, count);
    }
    // The log records the count as the caller sees it, after any count rule.
    call.countReturned = *count;
    return Finish(call, result, status);
}

// ---- Control --------------------------------------------------------------

void StandIn::ResetLocked() {
    scenario_ = Scenario{};
    memory_.Clear();
    for (auto& remote : remotes_) remote.reset();
    // Every channel goes back to memory, which matches the default ChannelKind::Memory of a fresh
    // Scenario.
    routes_.fill(&memory_);
    log_.Enable(false);
    log_.Clear();
    calls_.fill(0);
    sequence_ = 0;
    bus_ = ApplicomSimBus{};
    watchdogCalls_.fill(0);
    watchdogLast_.fill(0);
    scenarioUnusable_ = false;
    lastError_.clear();
}

void StandIn::Reset() {
    std::lock_guard guard(lock_);
    ResetLocked();
}

int StandIn::ResetFromEnvironment() {
    std::lock_guard guard(lock_);
    ResetLocked();
    const char* path = std::getenv(kScenarioVariable);
    // No variable, or an empty one, leaves the reset state and answers 0.
    if (path == nullptr || *path == '\0') return 0;
    if (ConfigureFileLocked(path) == 0) return 0;
    // Loud, and initbus refuses: running on another scenario than the one
    // asked for would mislead whoever watches.
    std::fprintf(stderr, "APPLICOM stand-in: scenario file %s: %s; initbus answers %d\n", path,
                 lastError_.c_str(), APPLICOM_STATUS_BAD_SCENARIO);
    // Cleared only by the next reset, so every initbus until then answers BAD_SCENARIO.
    scenarioUnusable_ = true;
    return APPLICOM_STATUS_BAD_SCENARIO;
}

int StandIn::ConfigureLocked(std::string_view text) {
    // Statements are applied to a copy of the current scenario, so they add to the present
    // settings. A parse error leaves everything as it was and answers the line number, which is at
    // least 1.
    Scenario scenario = scenario_;
    std::vector<MemoryFill> fills;
    ParseError error;
    if (!ParseScenario(text, scenario, fills, &error)) {
        lastError_ = "line " + std::to_string(error.line) + ": " + error.message;
        return error.line;
    }
    // Channels whose setting changed get their back-end now, before anything
    // is committed.
    std::array<std::unique_ptr<ChannelBackend>, APPLICOM_CHANNELS> created;
    for (int c = 0; c < APPLICOM_CHANNELS; ++c) {
        const ChannelSetting& setting = scenario.channels[c];
        // Only changed Modbus channels get a new backend, so an unchanged Modbus channel keeps its
        // connection. A construction failure answers -1 and commits nothing.
        if (setting == scenario_.channels[c] || setting.kind != ChannelKind::Modbus) continue;
#if TERVOLAN_APPLICOM_MODBUS
        try {
            created[c] =
                std::make_unique<ModbusChannel>(setting.host, setting.port, setting.timeoutMs);
        } catch (const std::exception& e) {
            lastError_ = "channel " + std::to_string(c) + ": " + e.what();
            return -1;
        }
#endif
    }
    for (int c = 0; c < APPLICOM_CHANNELS; ++c) {
        const ChannelSetting& setting = scenario.channels[c];
        if (setting == scenario_.channels[c]) continue;
        // For a changed channel that is not Modbus, created[c] is null, so any old connection is
        // released. An absent channel routes to null, which Admit turns into NO_CHANNEL.
        remotes_[c] = std::move(created[c]);
        routes_[c] = setting.kind == ChannelKind::Memory   ? &memory_
                     : setting.kind == ChannelKind::Modbus ? remotes_[c].get()
                                                           : nullptr;
    }
    scenario_ = std::move(scenario);
    log_.Enable(scenario_.logging);
    // Fills always go to memory_, whatever backend the channel is routed to.
    for (const MemoryFill& fill : fills) {
        memory_.At(fill.channel, fill.equipment)
            .Poke(fill.area, fill.address, fill.count, fill.items.data());
    }
    lastError_.clear();
    return 0;
}

int StandIn::ConfigureFileLocked(const char* path) {
    // Reads the whole file as bytes. An unreadable file answers -1 without touching the scenario.
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        lastError_ = std::string("cannot read ") + path;
        return -1;
    }
    std::ostringstream text;
    text << file.rdbuf();
    return ConfigureLocked(text.str());
}

int StandIn::Configure(std::string_view text) {
    std::lock_guard guard(lock_);
    return ConfigureLocked(text);
}

int StandIn::ConfigureFile(const char* path) {
    std::lock_guard guard(lock_);
    return ConfigureFileLocked(path);
}

int StandIn::Poke(uint16_t channel, uint16_t equipment, const char* area, uint32_t address,
                  uint32_t count, const void* items) {
    std::lock_guard guard(lock_);
    Area found{};
    // Checks arguments first, then the channel, then the equipment, answering the same statuses as
    // the calls.
    if (area == nullptr || items == nullptr || !FindArea(area, &found)) {
        return APPLICOM_STATUS_BAD_ARGUMENT;
    }
    if (channel >= APPLICOM_CHANNELS) return APPLICOM_STATUS_NO_CHANNEL;
    if (equipment >= APPLICOM_EQUIPMENTS) return APPLICOM_STATUS_NO_ANSWER;
    return memory_.At(channel, equipment).Poke(found, address, count, items);
}

int StandIn::Peek(uint16_t channel, uint16_t equipment, const char* area, uint32_t address,
                  uint32_t count, void* items) {
    std::lock_guard guard(lock_);
    Area found{};
    if (area == nullptr || items == nullptr || !FindArea(area, &found)) {
        return APPLICOM_STATUS_BAD_ARGUMENT;
    }
    if (channel >= APPLICOM_CHANNELS) return APPLICOM_STATUS_NO_CHANNEL;
    if (equipment >= APPLICOM_EQUIPMENTS) return APPLICOM_STATUS_NO_ANSWER;
    return memory_.At(channel, equipment).Peek(found, address, count, items);
}

void StandIn::SetLogging(bool on) {
    std::lock_guard guard(lock_);
    // Also stored in scenario_, because ConfigureLocked copies scenario_ and sets logging from it.
    // Without this, the next Configure would switch logging back.
    scenario_.logging = on;
    log_.Enable(on);
}

uint32_t StandIn::LogSize() {
    std::lock_guard guard(lock_);
    return log_.size();
}

bool StandIn::LogEntry(uint32_t index, ApplicomSimCall* entry) {
    std::lock_guard guard(lock_);
    return entry != nullptr && log_.Entry(index, entry);
}

void StandIn::ClearLog() {
    std::lock_guard guard(lock_);
    log_.Clear();
}

uint32_t StandIn::CallCount(const char* function) {
    std::lock_guard guard(lock_);
    // A null name gives the total over all functions; an unknown name gives 0.
    if (function == nullptr) {
        uint32_t total = 0;
        for (uint32_t calls : calls_) total += calls;
        return total;
    }
    const FunctionInfo* info = FindFunction(function);
    return info != nullptr ? calls_[static_cast<int>(info->id)] : 0;
}

uint32_t StandIn::WatchdogCount(uint16_t channel, uint16_t* lastWord) {
    std::lock_guard guard(lock_);
    // An out-of-range channel gives 0 and leaves lastWord unchanged.
    if (channel >= APPLICOM_CHANNELS) return 0;
    if (lastWord != nullptr) *lastWord = watchdogLast_[channel];
    return watchdogCalls_[channel];
}

ApplicomSimBus StandIn::Bus() {
    std::lock_guard guard(lock_);
    // Answers a copy taken under the lock, so the counters are read together.
    return bus_;
}

}  // namespace applicomsim
