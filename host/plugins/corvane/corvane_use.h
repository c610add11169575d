// A corvane use as the host sees it: its requests copied out of a record that
// corvane's settings description loaded, and how they read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "corvane_instance.h"
#include "function_tables.h"
#include "refhost/driver_plugin.h"

namespace refhost::corvane_plugin {

inline constexpr uint32_t kCapacity = ::corvane::kCapacity;
inline constexpr uint32_t kExchangeBufferWords = 1024;
// The driver's own status codes (drivers/corvane/exchange_cycle.h).
inline constexpr uint16_t kStatusRequestTooLarge = 0xFFFB;
inline constexpr uint16_t kStatusCountCut = 0xFFFA;

// A request that runs (a function of its table).
struct Request {
    bool write = false;
    uint32_t row = 0;  // 0 to 127; the user sees row + 1
    ::corvane::ExchangeRequest fields{};
    const ::corvane::FunctionEntry* function = nullptr;

    uint32_t Words() const { return ::corvane::DataWords(function->unit, fields.count); }
    uint32_t Bits() const { return ::corvane::DataBits(function->unit, fields.count); }
    // Needs more than the exchange buffer: never called.
    bool TooLarge() const { return Words() > kExchangeBufferWords; }
    // A write request without data is never called.
    bool Called() const;
    // "read 3 readword"
    std::string Name() const;
    // "read 3 readword: channel 0, equipment 5, 10 from 100 -> M0100.., status M0200"
    std::string Describe() const;
    // The host variables its data take, when it is called.
    bool DataUse(VariableUse* use) const;
};

// A row whose key is there but whose request the loader refused.
struct RefusedRow {
    bool write = false;
    uint32_t row = 0;
    ::corvane::ExchangeRequest fields{};  // as loaded (function -1)
};

struct CorvaneSettings {
    bool fromFile = false;
    std::vector<Request> requests;  // read table first, in row order
    std::vector<RefusedRow> refused;
};

// The requests of a record loaded through corvane's description.
CorvaneSettings SettingsOfRecord(const void* record);

// "M0100", "I0007", "O0003"; "-----" for no variable (or one without a text).
std::string VariableText(const ::corvane::VariableRef& ref);

// What a status word's value says.
std::string StatusMeaning(uint16_t status);

// The key of a row: "corvane_pc32_read_1_0".
std::string RowKey(bool write, uint32_t instance, uint32_t row);

}  // namespace refhost::corvane_plugin
