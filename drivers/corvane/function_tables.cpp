#include "function_tables.h"

#include <cstdio>
#include <iterator>

namespace corvane {
namespace {

using enum TransferUnit;

constexpr FunctionEntry kReadFunctions[] = {
    {1, "readpackbit", Bit},
    {2, "readpackibit", Bit},
    {3, "readpackqbit", Bit},
    {4, "readpackbyte", Byte},
    {5, "readpackibyte", Byte},
    {6, "readpackqbyte", Byte},
    {7, "readbyte", Byte},
    {8, "readibyte", Byte},
    {9, "readqbyte", Byte},
    {10, "readword", Word},
    {11, "readiword", Word},
    {12, "readqword", Word},
    {13, "readwordbcd", Word},
    {14, "readdword", DoubleWord},
    {15, "readfword", DoubleWord},
    {16, "readident", Word},
    {0, nullptr, Word},
};

constexpr FunctionEntry kWriteFunctions[] = {
    {1, "writepackbit", Bit},
    {2, "writepackqbit", Bit},
    {3, "writepackbyte", Byte},
    {4, "writepackqbyte", Byte},
    {5, "writebyte", Byte},
    {6, "writeqbyte", Byte},
    {7, "writeword", Word},
    {8, "writeqword", Word},
    {9, "writewordbcd", Word},
    {10, "writedword", DoubleWord},
    {11, "writefword", DoubleWord},
    {12, "watchdog", Word},
    {0, nullptr, Word},
};

// A row's code is its position from 1: the dialogs rely on it.
template <size_t N>
constexpr bool CodesArePositions(const FunctionEntry (&rows)[N]) {
    for (size_t i = 0; i + 1 < N; ++i) {
        if (rows[i].code != i + 1 || rows[i].name == nullptr) return false;
    }
    return rows[N - 1].code == 0;
}
static_assert(CodesArePositions(kReadFunctions));
static_assert(CodesArePositions(kWriteFunctions));
static_assert(kReadFunctions[kReadIdentCode - 1].code == kReadIdentCode);
static_assert(kWriteFunctions[kWatchdogCode - 1].code == kWatchdogCode);

}  // namespace

const FunctionEntry* FunctionRows(FunctionTable table) {
    return table == FunctionTable::Read ? kReadFunctions : kWriteFunctions;
}

size_t FunctionCount(FunctionTable table) {
    return table == FunctionTable::Read ? std::size(kReadFunctions) - 1
                                        : std::size(kWriteFunctions) - 1;
}

const FunctionEntry* FindFunction(FunctionTable table, int32_t code) {
    if (code == 0) return nullptr;
    for (const FunctionEntry* row = FunctionRows(table); row->code != 0; ++row) {
        if (row->code == code) return row;
    }
    return nullptr;
}

bool LookUpFunction(FunctionTable table, int32_t code, char* name, size_t size) {
    const FunctionEntry* row = FindFunction(table, code);
    if (row == nullptr) return false;
    if (name != nullptr && size != 0) std::snprintf(name, size, "%s", row->name);
    return true;
}

uint32_t DataWords(TransferUnit unit, uint32_t count) {
    switch (unit) {
        case Bit:
            return (count + 15) / 16;
        case Byte:
            return (count + 1) / 2;
        case Word:
            return count;
        case DoubleWord:
            return 2 * count;
    }
    return count;
}

uint32_t DataBits(TransferUnit unit, uint32_t count) {
    switch (unit) {
        case Bit:
            return count;
        case Byte:
            return 8 * count;
        case Word:
            return 16 * count;
        case DoubleWord:
            return 32 * count;
    }
    return count;
}

}  // namespace corvane
