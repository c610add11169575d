/*
 * Holds the two function tables as constant arrays, each ended by a code-0 row, and answers
 * lookups by code. Compile-time checks require every row's code to equal its position from 1,
 * which lets FindFunction index the array directly rather than search it. The read-ident and
 * watchdog codes are checked against the rows that hold them.
 */
#include "function_tables.h"

#include <cstdio>
#include <iterator>

namespace corvane {
namespace {

using enum TransferUnit;

// Codes 1 to 16. The unit sets how a request's count becomes buffer words: 20 items of readbyte
// (code 7) take 10 words.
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

// Codes 1 to 12. Saved requests store these codes, which are positions, so inserting or moving a
// row changes what those requests call.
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
    // Every row before the last must have code i + 1 and a name, and the last row must be the
    // code-0 terminator.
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

// Codes are positions (checked above), so the row of a code is found by
// its position.
const FunctionEntry* FindFunction(FunctionTable table, int32_t code) {
    // Codes 0 and below, kInvalidFunction included, and codes past the table are rejected: read
    // code 17 gives nullptr.
    if (code <= 0 || static_cast<size_t>(code) > FunctionCount(table)) return nullptr;
    return &FunctionRows(table)[code - 1];
}

bool LookUpFunction(FunctionTable table, int32_t code, char* name, size_t size) {
    const FunctionEntry* row = FindFunction(table, code);
    if (row == nullptr) return false;
    // The name is passed as an argument to "%s", not as the format, and snprintf truncates it to
    // size - 1 characters.
    if (name != nullptr && size != 0) std::snprintf(name, size, "%s", row->name);
    return true;
}

}  // namespace corvane
