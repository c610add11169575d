// A driver's settings, described once: the key stem of each setting, the field
// it fills (offset and width in the packed instance record or in a row of a
// list), its kind and its default. Load and save of an instance walk the
// description; the order of the description is the order in which keys are
// written (reads have no side effect but the write-backs asked for, so they
// follow the same order).
//
// Keys are the stem followed by the instance number ("%d"), or, for a row of a
// list, by the instance number and the row ("%d_%d", or "%u_%u" where the rows
// ask for unsigned numbers).
//
// The description and this engine use no state of the driver library: a
// program may link several drivers' descriptions and read files through them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "framework/parameter_file.h"

namespace framework {

enum class SettingKind : uint8_t {
    Signed,     // integer of width 1, 2 or 4 bytes, stored "%d"; the low bytes of the number read
    Unsigned,   // the same, stored "%u"
    Character,  // one character, stored "%c"; the first character of the text read
    Text,       // a text field of width bytes: at most width - 1 characters
    HexBytes,   // width bytes, stored "%.2X " each (the last one too)
    Codec,      // the driver's own text form (SettingCodec)
};

// Flags of a setting.
inline constexpr uint8_t kSettingRequired = 1;  // absent: the load stops and answers -1
// When the stored value is absent or not valid, the default is written back at
// once (numbers: ReadInt did not answer 1; byte lists: not exactly width
// groups).
inline constexpr uint8_t kSettingWriteDefaultBack = 2;

struct SettingCodec {
    // Sets the field from the text read (the setting's defaultText when the
    // key is absent).
    void (*parse)(const char* text, void* field);
    // The field as stored text; false removes the key instead.
    bool (*format)(const void* field, char* text, size_t size);
};

struct Setting {
    const char* stem;
    SettingKind kind;
    uint16_t offset;                    // of the field in the record, or in the row
    uint16_t width;                     // bytes of the field
    int32_t defaultNumber = 0;          // Signed, Unsigned, Character
    const char* defaultText = nullptr;  // Text, Codec; nullptr: "NU"
    uint8_t flags = 0;
    const SettingCodec* codec = nullptr;  // Codec
};

// Where a list keeps its rows, for a group of per-row settings.
struct SettingRows {
    // Stem of the per-instance key that holds the number of rows; nullptr for
    // a fixed number of rows (maxRows).
    const char* countStem;
    // Rows loaded at most: a larger stored count is cut to it, a negative one
    // reads as 0. The fixed number of rows when there is no count key.
    int32_t maxRows;
    bool unsignedKeys;  // "%u_%u" rather than "%d_%d"
    // Rows the record holds now.
    int32_t (*count)(void* record);
    // The bytes of row index, nullptr past the end.
    void* (*at)(void* record, int32_t index);
    // Load of a counted list: a new zero-filled row at the end; nullptr (out
    // of memory) skips that row. nullptr for fixed rows (loaded in place).
    void* (*append)(void* record);
    // Removes every row (for a program that loads records of its own).
    void (*clear)(void* record);
    // The row after row (nullptr past the end), so that a save walks a linked
    // list once rather than from its head at every row; nullptr where at()
    // serves as well.
    void* (*next)(void* record, void* row) = nullptr;
};

struct SettingGroup {
    const char* name;
    std::span<const Setting> settings;
    const SettingRows* rows = nullptr;  // nullptr: fields of the record itself
};

struct SettingsTable {
    const char* driver;
    uint16_t recordSize;
    std::span<const SettingGroup> groups;
};

// The offset and width of a field, for a Setting's designated initialisers:
//   {.stem = "...", .kind = SettingKind::Signed, FRAMEWORK_SETTING_FIELD(Record, port), ...}
#define FRAMEWORK_SETTING_FIELD(Type, member) \
    .offset = offsetof(Type, member), .width = sizeof(Type::member)

// Loads every group in order into record. 0; -1 when a required setting is
// absent (loading stops there: what came before it is loaded).
int32_t LoadSettings(const SettingsTable& table, void* record, uint32_t instanceNumber,
                     const ParameterFile& file);
int32_t LoadGroup(const SettingGroup& group, void* record, uint32_t instanceNumber,
                  const ParameterFile& file);

// Writes every group in order, as one batch of writes (ParameterWriteBatch:
// natively one rewrite of the file). Keys of rows past a list's count are left
// in the file: the count key makes them ignored. True when every write went
// into the file.
bool SaveSettings(const SettingsTable& table, void* record, uint32_t instanceNumber,
                  const ParameterFile& file);
bool SaveGroup(const SettingGroup& group, void* record, uint32_t instanceNumber,
               const ParameterFile& file);

// The key of a setting: stem and instance number ("%d"), or, for row >= 0, stem,
// instance number and row ("%d_%d", or "%u_%u" with unsignedKeys). False
// (and an empty text) when the key does not fit size.
bool FormatSettingKey(const char* stem, uint32_t instanceNumber, int32_t row, bool unsignedKeys,
                      char* text, size_t size);

// The text that a save writes for the setting's field in record (or row): false
// when the setting's codec removes the key instead.
bool FormatSettingValue(const Setting& setting, const void* base, char* text, size_t size);

// The stored text of a byte list ("%.2X " per byte) and its reading: entry i
// from the two characters at 3 * i as a hexadecimal number (an entry with no
// hexadecimal digit there stays 0). The text must hold exactly count groups
// (3 * count - 1 characters without trailing blanks), else nothing is read
// and false is returned.
void FormatHexBytes(const uint8_t* bytes, size_t count, char* text, size_t size);
bool ParseHexBytes(const char* text, uint8_t* bytes, size_t count);

}  // namespace framework
