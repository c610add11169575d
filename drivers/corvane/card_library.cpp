/*
 * Loads the card's vendor library on demand and resolves its bus, watchdog, ident and per-code
 * transfer functions by name into one static table. Each call goes through that table and returns
 * the status word the called function fills in. A function that is absent, or a library that is
 * not loaded, yields kStatusDriverNotLoaded and no call is made. Load tracks its state once per
 * process, and ForgetLibrary unloads the library and clears that state.
 */
#include "card_library.h"

#include <cstdlib>
#include <new>

#include "function_tables.h"
#include "platform/library.h"

namespace corvane::card {
namespace {

using BusFn = int(CORVANE_CARD_CALL*)(uint16_t* status);
using WatchdogFn = int(CORVANE_CARD_CALL*)(uint16_t* channel, uint16_t* buffer, uint16_t* status);
using IdentFn = int(CORVANE_CARD_CALL*)(uint16_t* channel, uint16_t* equipment, uint16_t* buffer,
                                        uint16_t* status);
using TransferFn = int(CORVANE_CARD_CALL*)(uint16_t* channel, uint16_t* equipment, uint16_t* count,
                                           uint32_t* address, uint16_t* buffer, uint16_t* status);

constexpr uint16_t kTransferReadCodes = kReadIdentCode - 1;  // 1 to 15
constexpr uint16_t kTransferWriteCodes = kWatchdogCode - 1;  // 1 to 11

// Every function the driver calls, resolved by name; null when absent.
struct CardCalls {
    BusFn initbus;
    BusFn exitbus;
    WatchdogFn watchdog;
    IdentFn readident;
    TransferFn read[kTransferReadCodes];    // by code - 1
    TransferFn write[kTransferWriteCodes];  // by code - 1
};

// NeverTried is the starting state and is restored by ForgetLibrary; Failed is kept until then.
enum class LoadState : uint8_t { NeverTried, Loaded, Failed };

struct CardLibraryState {
    platform::Library library;
    LoadState state = LoadState::NeverTried;
};

// Never destroyed: the library is kept for the life of the process, and a
// destructor would unload it while the driver library itself is being
// unloaded, where Windows forbids it.
alignas(CardLibraryState) unsigned char stateStorage[sizeof(CardLibraryState)];
CardLibraryState& State() {
    // Built in place on the first call; no destructor is ever registered for it.
    static CardLibraryState* const state = new (stateStorage) CardLibraryState();
    return *state;
}

// The resolved functions, all null until a load: read by every call of a
// cycle, so kept apart from what only a load needs.
constinit CardCalls resolved{};

// The result of Resolve is ignored, so a missing name only leaves its slot null.
template <class Fn>
void ResolveInto(const platform::Library& library, const char* name, Fn* out) {
    (void)library.Resolve(name, out);  // absent: stays null
}

// Clearing first makes every name missing from this library null, instead of a pointer left over
// from an earlier load.
void ResolveAll(const platform::Library& library) {
    resolved = CardCalls{};
    ResolveInto(library, "initbus", &resolved.initbus);
    ResolveInto(library, "exitbus", &resolved.exitbus);
    ResolveInto(library, "watchdog", &resolved.watchdog);
    ResolveInto(library, "readident", &resolved.readident);
    const FunctionEntry* reads = FunctionRows(FunctionTable::Read);
    for (uint16_t i = 0; i < kTransferReadCodes; ++i) {
        // Row i of the table fills slot i, which serves code i + 1.
        ResolveInto(library, reads[i].name, &resolved.read[i]);
    }
    const FunctionEntry* writes = FunctionRows(FunctionTable::Write);
    for (uint16_t i = 0; i < kTransferWriteCodes; ++i) {
        ResolveInto(library, writes[i].name, &resolved.write[i]);
    }
}

// The status starts as kStatusOk and ends as whatever the function leaves in it; the function's
// int result is not used.
uint16_t CallBus(BusFn fn) {
    if (fn == nullptr) return kStatusDriverNotLoaded;
    uint16_t status = kStatusOk;
    fn(&status);
    return status;
}

uint16_t CallTransfer(TransferFn fn, TransferArguments& a, uint16_t* buffer) {
    if (fn == nullptr) return kStatusDriverNotLoaded;
    uint16_t status = kStatusOk;
    fn(&a.channel, &a.equipment, &a.count, &a.address, buffer, &status);
    return status;
}

}  // namespace

const char* LibraryFile() {
#if defined(_WIN32)
    return "APPLICOM.dll";
#else
    const char* named = std::getenv("TERVOLAN_APPLICOM_LIBRARY");
    // An unset or empty variable falls back to the default name.
    return named != nullptr && named[0] != '\0' ? named : "libapplicom.so";
#endif
}

bool Load(LoadAttempt attempt) {
    CardLibraryState& s = State();
    if (s.state == LoadState::Loaded) return true;
    // After a failure, a FirstUse attempt returns at once and any other attempt loads again.
    if (s.state == LoadState::Failed && attempt == LoadAttempt::FirstUse) return false;
    if (s.library.Load(LibraryFile())) {
        ResolveAll(s.library);
        s.state = LoadState::Loaded;
        return true;
    }
    // After a failed load, every call returns kStatusDriverNotLoaded.
    resolved = CardCalls{};
    s.state = LoadState::Failed;
    return false;
}

const char* LoadError() { return State().library.Error().c_str(); }

uint16_t InitBus() { return CallBus(resolved.initbus); }
uint16_t ExitBus() { return CallBus(resolved.exitbus); }

// The ident code is checked first. Other codes from 1 to kTransferReadCodes go to read[code - 1],
// so code 3 goes to read[2]. Code 0 or any code above that range returns kStatusDriverNotLoaded.
uint16_t CallRead(uint16_t code, TransferArguments& arguments, uint16_t* buffer) {
    if (code == kReadIdentCode) {
        if (resolved.readident == nullptr) return kStatusDriverNotLoaded;
        uint16_t status = kStatusOk;
        resolved.readident(&arguments.channel, &arguments.equipment, buffer, &status);
        return status;
    }
    if (code == 0 || code > kTransferReadCodes) return kStatusDriverNotLoaded;
    return CallTransfer(resolved.read[code - 1], arguments, buffer);
}

uint16_t CallWrite(uint16_t code, TransferArguments& arguments, uint16_t* buffer) {
    if (code == kWatchdogCode) {
        if (resolved.watchdog == nullptr) return kStatusDriverNotLoaded;
        uint16_t status = kStatusOk;
        // The watchdog gets only the channel, the buffer and the status; equipment, count and
        // address are not passed.
        resolved.watchdog(&arguments.channel, buffer, &status);
        return status;
    }
    if (code == 0 || code > kTransferWriteCodes) return kStatusDriverNotLoaded;
    return CallTransfer(resolved.write[code - 1], arguments, buffer);
}

// Resets the state to NeverTried, so the next Load of either kind tries again.
void ForgetLibrary() {
    CardLibraryState& s = State();
    s.library.Unload();
    resolved = CardCalls{};
    s.state = LoadState::NeverTried;
}

}  // namespace corvane::card
