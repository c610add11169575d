// The card-library functions the stand-in offers: for each, its name, whether
// it reads or writes, the memory area it reaches and how its items are laid
// in that area and in the caller's buffer.
#pragma once

#include <cstdint>
#include <string_view>

namespace applicomsim {

// The memory areas of one equipment.
enum class Area : uint8_t { Bit, IBit, QBit, Byte, IByte, QByte, Word, IWord, QWord, DWord, FWord };
inline constexpr int kAreaCount = 11;

// How items of a call are laid out.
enum class Layout : uint8_t {
    Bits,         // one bit per item, 16 per buffer word
    BitBytes,     // eight bits of a bit area per item, two items per buffer word
    Bytes,        // one byte per item, two per buffer word
    Words,        // one word per item
    BcdWords,     // one word per item, BCD in the buffer, binary in the area
    DoubleWords,  // 32 bits per item, two buffer words, low half first
    Floats,       // an IEEE single per item, two buffer words, low half first
};

enum class Kind : uint8_t { Bus, Watchdog, Ident, Read, Write };

enum class FunctionId : uint8_t {
    Initbus,
    Exitbus,
    Watchdog,
    Readident,
    Readpackbit,
    Readpackibit,
    Readpackqbit,
    Readpackbyte,
    Readpackibyte,
    Readpackqbyte,
    Readbyte,
    Readibyte,
    Readqbyte,
    Readword,
    Readiword,
    Readqword,
    Readwordbcd,
    Readdword,
    Readfword,
    Writepackbit,
    Writepackqbit,
    Writepackbyte,
    Writepackqbyte,
    Writebyte,
    Writeqbyte,
    Writeword,
    Writeqword,
    Writewordbcd,
    Writedword,
    Writefword,
};
inline constexpr int kFunctionCount = 30;

struct FunctionInfo {
    FunctionId id;
    const char* name;
    Kind kind;
    Area area;      // Read and Write only
    Layout layout;  // Read and Write only
};

const FunctionInfo& Info(FunctionId id);
// nullptr when no function has that name.
const FunctionInfo* FindFunction(std::string_view name);

// Area names as the scenario and the control API spell them ("bit", "qword").
const char* AreaName(Area area);
bool FindArea(std::string_view name, Area* area);

// Buffer words that count items of the layout occupy.
uint32_t BufferWords(Layout layout, uint32_t count);

}  // namespace applicomsim
