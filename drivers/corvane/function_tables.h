// The card-library functions a request can name: one table for read requests
// and one for write requests. A row's code is its position counted from 1 (the
// configuration dialogs take the position chosen in a list as the code); its
// name is both what the user sees and the library export that is called.
#pragma once

#include <cstddef>
#include <cstdint>

namespace corvane {

// What a function counts its items in.
enum class TransferUnit : uint8_t { Bit, Byte, Word, DoubleWord };

struct FunctionEntry {
    uint16_t code;  // 0 ends a table
    const char* name;
    TransferUnit unit;
};

enum class FunctionTable : uint8_t { Read, Write };

// The rows of a table, its terminating row (code 0) included.
const FunctionEntry* FunctionRows(FunctionTable table);

// The number of rows of a table, without the terminating row.
size_t FunctionCount(FunctionTable table);

// The row of a code: nullptr for code 0 and any code no row holds.
const FunctionEntry* FindFunction(FunctionTable table, int32_t code);

// Found: true, and the row's name copied into name (at most size - 1
// characters) when name is not null. Code 0 is not found.
bool LookUpFunction(FunctionTable table, int32_t code, char* name = nullptr, size_t size = 0);

// Read codes whose call has no count nor address, and the write code whose
// call has no equipment either.
inline constexpr uint16_t kReadIdentCode = 16;
inline constexpr uint16_t kWatchdogCode = 12;

// The 16-bit words that count items of unit occupy in the exchange buffer,
// and the bits they make when mapped onto host bits.
constexpr uint32_t DataWords(TransferUnit unit, uint32_t count) {
    switch (unit) {
        case TransferUnit::Bit:
            return (count + 15) / 16;
        case TransferUnit::Byte:
            return (count + 1) / 2;
        case TransferUnit::Word:
            return count;
        case TransferUnit::DoubleWord:
            return 2 * count;
    }
    return count;
}

constexpr uint32_t DataBits(TransferUnit unit, uint32_t count) {
    switch (unit) {
        case TransferUnit::Bit:
            return count;
        case TransferUnit::Byte:
            return 8 * count;
        case TransferUnit::Word:
            return 16 * count;
        case TransferUnit::DoubleWord:
            return 32 * count;
    }
    return count;
}

}  // namespace corvane
