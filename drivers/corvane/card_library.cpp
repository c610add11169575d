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

enum class LoadState : uint8_t { NeverTried, Loaded, Failed };

struct CardLibraryState {
    platform::Library library;
    CardCalls calls{};
    LoadState state = LoadState::NeverTried;
};

// Never destroyed: the library is kept for the life of the process, and a
// destructor would unload it while the driver library itself is being
// unloaded, where Windows forbids it.
alignas(CardLibraryState) unsigned char stateStorage[sizeof(CardLibraryState)];
CardLibraryState& State() {
    static CardLibraryState* const state = new (stateStorage) CardLibraryState();
    return *state;
}

template <class Fn>
void ResolveInto(const platform::Library& library, const char* name, Fn* out) {
    (void)library.Resolve(name, out);  // absent: stays null
}

void ResolveAll(CardLibraryState& s) {
    s.calls = CardCalls{};
    ResolveInto(s.library, "initbus", &s.calls.initbus);
    ResolveInto(s.library, "exitbus", &s.calls.exitbus);
    ResolveInto(s.library, "watchdog", &s.calls.watchdog);
    ResolveInto(s.library, "readident", &s.calls.readident);
    const FunctionEntry* reads = FunctionRows(FunctionTable::Read);
    for (uint16_t i = 0; i < kTransferReadCodes; ++i) {
        ResolveInto(s.library, reads[i].name, &s.calls.read[i]);
    }
    const FunctionEntry* writes = FunctionRows(FunctionTable::Write);
    for (uint16_t i = 0; i < kTransferWriteCodes; ++i) {
        ResolveInto(s.library, writes[i].name, &s.calls.write[i]);
    }
}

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
    return named != nullptr && named[0] != '\0' ? named : "libapplicom.so";
#endif
}

bool Load(LoadAttempt attempt) {
    CardLibraryState& s = State();
    if (s.state == LoadState::Loaded) return true;
    if (s.state == LoadState::Failed && attempt == LoadAttempt::FirstUse) return false;
    if (s.library.Load(LibraryFile())) {
        ResolveAll(s);
        s.state = LoadState::Loaded;
        return true;
    }
    s.calls = CardCalls{};
    s.state = LoadState::Failed;
    return false;
}

const char* LoadError() { return State().library.Error().c_str(); }

uint16_t InitBus() { return CallBus(State().calls.initbus); }
uint16_t ExitBus() { return CallBus(State().calls.exitbus); }

uint16_t CallRead(uint16_t code, TransferArguments& arguments, uint16_t* buffer) {
    const CardCalls& calls = State().calls;
    if (code == kReadIdentCode) {
        if (calls.readident == nullptr) return kStatusDriverNotLoaded;
        uint16_t status = kStatusOk;
        calls.readident(&arguments.channel, &arguments.equipment, buffer, &status);
        return status;
    }
    if (code == 0 || code > kTransferReadCodes) return kStatusDriverNotLoaded;
    return CallTransfer(calls.read[code - 1], arguments, buffer);
}

uint16_t CallWrite(uint16_t code, TransferArguments& arguments, uint16_t* buffer) {
    const CardCalls& calls = State().calls;
    if (code == kWatchdogCode) {
        if (calls.watchdog == nullptr) return kStatusDriverNotLoaded;
        uint16_t status = kStatusOk;
        calls.watchdog(&arguments.channel, buffer, &status);
        return status;
    }
    if (code == 0 || code > kTransferWriteCodes) return kStatusDriverNotLoaded;
    return CallTransfer(calls.write[code - 1], arguments, buffer);
}

void ForgetLibrary() {
    CardLibraryState& s = State();
    s.library.Unload();
    s.calls = CardCalls{};
    s.state = LoadState::NeverTried;
}

}  // namespace corvane::card
