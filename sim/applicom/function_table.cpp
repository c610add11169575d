/*
 * Holds the fixed function table and the area names, and answers lookups by id or by name. Rows
 * are stored in FunctionId order, checked at compile time, so Info indexes directly while
 * FindFunction and FindArea scan linearly.
 */
#include "function_table.h"

#include <array>

namespace applicomsim {

namespace {

using enum FunctionId;
using enum Layout;

// The packed-byte rows pair a bit area with BitBytes and the BCD rows use the word area, so the
// same memory is reached in more than one layout.
constexpr std::array<FunctionInfo, kFunctionCount> kFunctions{{
    {Initbus, "initbus", Kind::Bus, Area::Bit, Words},
    {Exitbus, "exitbus", Kind::Bus, Area::Bit, Words},
    {FunctionId::Watchdog, "watchdog", Kind::Watchdog, Area::Bit, Words},
    {Readident, "readident", Kind::Ident, Area::Bit, Words},
    {Readpackbit, "readpackbit", Kind::Read, Area::Bit, Bits},
    {Readpackibit, "readpackibit", Kind::Read, Area::IBit, Bits},
    {Readpackqbit, "readpackqbit", Kind::Read, Area::QBit, Bits},
    {Readpackbyte, "readpackbyte", Kind::Read, Area::Bit, BitBytes},
    {Readpackibyte, "readpackibyte", Kind::Read, Area::IBit, BitBytes},
    {Readpackqbyte, "readpackqbyte", Kind::Read, Area::QBit, BitBytes},
    {Readbyte, "readbyte", Kind::Read, Area::Byte, Bytes},
    {Readibyte, "readibyte", Kind::Read, Area::IByte, Bytes},
    {Readqbyte, "readqbyte", Kind::Read, Area::QByte, Bytes},
    {Readword, "readword", Kind::Read, Area::Word, Words},
    {Readiword, "readiword", Kind::Read, Area::IWord, Words},
    {Readqword, "readqword", Kind::Read, Area::QWord, Words},
    {Readwordbcd, "readwordbcd", Kind::Read, Area::Word, BcdWords},
    {Readdword, "readdword", Kind::Read, Area::DWord, DoubleWords},
    {Readfword, "readfword", Kind::Read, Area::FWord, Floats},
    {Writepackbit, "writepackbit", Kind::Write, Area::Bit, Bits},
    {Writepackqbit, "writepackqbit", Kind::Write, Area::QBit, Bits},
    {Writepackbyte, "writepackbyte", Kind::Write, Area::Bit, BitBytes},
    {Writepackqbyte, "writepackqbyte", Kind::Write, Area::QBit, BitBytes},
    {Writebyte, "writebyte", Kind::Write, Area::Byte, Bytes},
    {Writeqbyte, "writeqbyte", Kind::Write, Area::QByte, Bytes},
    {Writeword, "writeword", Kind::Write, Area::Word, Words},
    {Writeqword, "writeqword", Kind::Write, Area::QWord, Words},
    {Writewordbcd, "writewordbcd", Kind::Write, Area::Word, BcdWords},
    {Writedword, "writedword", Kind::Write, Area::DWord, DoubleWords},
    {Writefword, "writefword", Kind::Write, Area::FWord, Floats},
}};

// Spelled in Area order, since AreaName and FindArea convert between an index here and the
// enumerator.
constexpr std::array<const char*, kAreaCount> kAreaNames{
    "bit", "ibit", "qbit", "byte", "ibyte", "qbyte", "word", "iword", "qword", "dword", "fword"};

constexpr bool TableInIdOrder() {
    for (int i = 0; i < kFunctionCount; ++i) {
        if (static_cast<int>(kFunctions[i].id) != i) return false;
    }
    return true;
}
// A FunctionId added without its row in the same position fails this assertion, which Info relies
// on.
static_assert(TableInIdOrder(), "the table is indexed by FunctionId");

}  // namespace

const FunctionInfo& Info(FunctionId id) { return kFunctions[static_cast<int>(id)]; }

// Exact, case-sensitive match; the pointer refers into the static table and stays valid for the
// program's life.
const FunctionInfo* FindFunction(std::string_view name) {
    for (const FunctionInfo& info : kFunctions) {
        if (name == info.name) return &info;
    }
    return nullptr;
}

const char* AreaName(Area area) { return kAreaNames[static_cast<int>(area)]; }

// On no match *area is left unchanged.
bool FindArea(std::string_view name, Area* area) {
    for (int i = 0; i < kAreaCount; ++i) {
        if (name == kAreaNames[i]) {
            *area = static_cast<Area>(i);
            return true;
        }
    }
    return false;
}

// Rounds up to whole words: 17 Bits take 2 words, 3 Bytes or BitBytes take 2, 5 DoubleWords take
// 10.
uint32_t BufferWords(Layout layout, uint32_t count) {
    switch (layout) {
        case Bits:
            return (count + 15) / 16;
        case BitBytes:
        case Bytes:
            return (count + 1) / 2;
        case Words:
        case BcdWords:
            return count;
        case DoubleWords:
        case Floats:
            return 2 * count;
    }
    return count;
}

}  // namespace applicomsim
