// Load and save of a driver's settings from its description.
#include "framework/settings_table.h"

#include <cstdio>
#include <cstring>

namespace framework {
namespace {

// Every text a setting reads or writes fits here: the longest is a list of
// 256 bytes as "%.2X " groups (768 characters).
constexpr size_t kTextBufferSize = 1024;

// The key of a setting, empty when it does not fit (a cut key would name
// another setting).
class SettingKey {
public:
    // Builds the key of a flat setting as the stem followed by the instance number, so stem "Port"
    // with instance 2 gives "Port2".
    SettingKey(const char* stem, uint32_t instanceNumber) {
        FormatSettingKey(stem, instanceNumber, -1, false, text_, sizeof text_);
    }
    // Builds a row key with the row number after an underscore, so stem "Port", instance 2 and row
    // 0 give "Port2_0". unsignedNumbers picks %u over %d, which differ only for numbers above
    // INT_MAX.
    SettingKey(const char* stem, uint32_t instanceNumber, int32_t row, bool unsignedNumbers) {
        FormatSettingKey(stem, instanceNumber, row, unsignedNumbers, text_, sizeof text_);
    }
    // False once FormatSettingKey has blanked a key that did not fit; every caller then skips the
    // setting instead of reading or writing it.
    bool Valid() const { return text_[0] != '\0'; }
    const char* Text() const { return text_; }

private:
    // A key must fit kKeyBufferSize with its terminator, or it is left empty.
    char text_[kKeyBufferSize];
};

// Fields are bytes of packed records: copied, never referenced.
int64_t ReadNumber(const uint8_t* field, uint16_t width, bool isSigned) {
    // Only widths 1, 2 and 4 are read; any other width reads as 0. A byte 0xFF reads as -1 when
    // signed and as 255 when unsigned.
    switch (width) {
        case 1: {
            uint8_t v = 0;
            std::memcpy(&v, field, 1);
            return isSigned ? int64_t{static_cast<int8_t>(v)} : int64_t{v};
        }
        case 2: {
            uint16_t v = 0;
            std::memcpy(&v, field, 2);
            return isSigned ? int64_t{static_cast<int16_t>(v)} : int64_t{v};
        }
        case 4: {
            uint32_t v = 0;
            std::memcpy(&v, field, 4);
            return isSigned ? int64_t{static_cast<int32_t>(v)} : int64_t{v};
        }
        default:
            return 0;
    }
}

// Keeps the low bytes of the value in host byte order: 300 in a 1-byte field stores 44. Any width
// other than 1, 2 or 4 leaves the field untouched.
void WriteNumber(uint8_t* field, uint16_t width, int32_t value) {
    const uint32_t bits = static_cast<uint32_t>(value);
    if (width == 1) {
        const auto v = static_cast<uint8_t>(bits);
        std::memcpy(field, &v, 1);
    } else if (width == 2) {
        const auto v = static_cast<uint16_t>(bits);
        std::memcpy(field, &v, 2);
    } else if (width == 4) {
        std::memcpy(field, &bits, 4);
    }
}

// A setting with no default text reads as absent when its key is missing, so kSettingRequired can
// fail it.
const char* DefaultText(const Setting& s) {
    return s.defaultText != nullptr ? s.defaultText : kAbsentMarker;
}

// Only a text equal to the whole marker counts as absent; an empty text does not.
bool Absent(const char* text) { return std::strcmp(text, kAbsentMarker) == 0; }

// Writes width zero bytes as hex, so width 2 writes "00 00 ". Widths above 341 (1024 / 3) write
// nothing.
void WriteHexDefault(const Setting& s, const char* key, const ParameterFile& file) {
    char text[kTextBufferSize];
    uint8_t zeros[kTextBufferSize / 3] = {};
    if (s.width > sizeof zeros) return;
    FormatHexBytes(zeros, s.width, text, sizeof text);
    file.WriteString(key, text);
}

// Loads one setting into its field; -1 when it is required and absent.
int32_t LoadOne(const Setting& s, uint8_t* base, const char* key, const ParameterFile& file) {
    // offset and width come from the Setting and must lie inside the record at base.
    uint8_t* field = base + s.offset;
    switch (s.kind) {
        case SettingKind::Signed:
        case SettingKind::Unsigned: {
            int32_t value = s.defaultNumber;
            // The code treats a result of 0 as missing, which fails a required setting. Any result
            // other than 1 counts as not read and prompts the write-back below.
            const int32_t read = file.ReadInt(key, &value, s.defaultNumber);
            if (read == 0 && (s.flags & kSettingRequired) != 0) return -1;
            WriteNumber(field, s.width, value);
            // Writes back defaultNumber, not the value just stored.
            if (read != 1 && (s.flags & kSettingWriteDefaultBack) != 0) {
                char text[16];
                std::snprintf(text, sizeof text, "%d", static_cast<int>(s.defaultNumber));
                file.WriteString(key, text);
            }
            return 0;
        }
        case SettingKind::Character: {
            char text[kTextBufferSize];
            file.ReadString(key, kAbsentMarker, text, sizeof text);
            if (Absent(text) && (s.flags & kSettingRequired) != 0) return -1;
            // An absent or empty text stores the low byte of defaultNumber; otherwise only the
            // first character is kept.
            const char c =
                Absent(text) || text[0] == '\0' ? static_cast<char>(s.defaultNumber) : text[0];
            std::memcpy(field, &c, 1);
            return 0;
        }
        case SettingKind::Text: {
            // A zero-width field has no room even for a terminator, so it is left alone.
            if (s.width == 0) return 0;
            char text[kTextBufferSize];
            file.ReadString(key, DefaultText(s), text, sizeof text);
            if (Absent(text) && (s.flags & kSettingRequired) != 0) return -1;
            // Keeps at most width - 1 characters plus the terminator. With width 8, "COMPORT12" is
            // stored as "COMPORT".
            const size_t kept = strnlen(text, s.width - 1u);
            std::memcpy(field, text, kept);
            field[kept] = '\0';
            return 0;
        }
        case SettingKind::HexBytes: {
            char text[kTextBufferSize];
            file.ReadString(key, kAbsentMarker, text, sizeof text);
            if (Absent(text) && (s.flags & kSettingRequired) != 0) return -1;
            // ParseHexBytes zeroes the field first, so a malformed text leaves zeros, as an absent
            // one does through the memset. In both cases the write-back puts zeros in the file.
            const bool read = !Absent(text) && ParseHexBytes(text, field, s.width);
            if (Absent(text)) std::memset(field, 0, s.width);
            if (!read && (s.flags & kSettingWriteDefaultBack) != 0) WriteHexDefault(s, key, file);
            return 0;
        }
        case SettingKind::Codec: {
            // A codec without a parser leaves the field as it was. When the key is missing, the
            // parser gets the default text or the absent marker.
            if (s.codec == nullptr || s.codec->parse == nullptr) return 0;
            char text[kTextBufferSize];
            file.ReadString(key, DefaultText(s), text, sizeof text);
            if (Absent(text) && (s.flags & kSettingRequired) != 0) return -1;
            s.codec->parse(text, field);
            return 0;
        }
    }
    // Reached only for a kind no case names; the field is left alone.
    return 0;
}

// A codec without a formatter leaves its key unwritten. When formatting fails, nullptr is passed
// in place of the text.
void SaveOne(const Setting& s, const uint8_t* base, const char* key, const ParameterFile& file) {
    char text[kTextBufferSize];
    if (s.kind == SettingKind::Codec && (s.codec == nullptr || s.codec->format == nullptr)) return;
    file.WriteString(key, FormatSettingValue(s, base, text, sizeof text) ? text : nullptr);
}

int32_t RowCountToLoad(const SettingRows& rows, uint32_t instanceNumber,
                       const ParameterFile& file) {
    // With no count key, every group loads maxRows rows.
    if (rows.countStem == nullptr) return rows.maxRows;
    const SettingKey key(rows.countStem, instanceNumber);
    int32_t count = 0;
    // An unreadable or unformattable count key gives 0 rows. A stored 12 with maxRows 8 loads 8
    // rows; a negative count loads none.
    if (key.Valid()) file.ReadInt(key.Text(), &count, 0);
    if (count < 0) return 0;
    return count > rows.maxRows ? rows.maxRows : count;
}

// A flat group writes one key per setting. A row group first writes the count from rows.count,
// then each row's settings under row keys.
void WriteGroup(const SettingGroup& group, void* record, uint32_t instanceNumber,
                const ParameterFile& file) {
    if (record == nullptr) return;
    if (group.rows == nullptr) {
        for (const Setting& s : group.settings) {
            const SettingKey key(s.stem, instanceNumber);
            if (key.Valid()) SaveOne(s, static_cast<const uint8_t*>(record), key.Text(), file);
        }
        return;
    }
    const SettingRows& rows = *group.rows;
    if (rows.countStem != nullptr) {
        const SettingKey key(rows.countStem, instanceNumber);
        char text[16];
        std::snprintf(text, sizeof text, "%d", static_cast<int>(rows.count(record)));
        if (key.Valid()) file.WriteString(key.Text(), text);
    }
    int32_t i = 0;
    // Without next, rows come from at(record, i). The ++i at the end of the body runs before this
    // update, so at gets the next index. Writing stops at the first null row.
    for (void* row = rows.at(record, 0); row != nullptr;
         row = rows.next != nullptr ? rows.next(record, row) : rows.at(record, i)) {
        for (const Setting& s : group.settings) {
            const SettingKey key(s.stem, instanceNumber, i, rows.unsignedKeys);
            if (key.Valid()) SaveOne(s, static_cast<const uint8_t*>(row), key.Text(), file);
        }
        ++i;
    }
}

}  // namespace

// Returns -1 at the first required setting that is missing; settings loaded before it stay written
// in the record. Settings whose key does not fit are skipped silently.
int32_t LoadGroup(const SettingGroup& group, void* record, uint32_t instanceNumber,
                  const ParameterFile& file) {
    if (record == nullptr) return 0;
    if (group.rows == nullptr) {
        for (const Setting& s : group.settings) {
            const SettingKey key(s.stem, instanceNumber);
            if (!key.Valid()) continue;
            if (LoadOne(s, static_cast<uint8_t*>(record), key.Text(), file) < 0) return -1;
        }
        return 0;
    }
    const SettingRows& rows = *group.rows;
    const int32_t count = RowCountToLoad(rows, instanceNumber, file);
    for (int32_t i = 0; i < count; ++i) {
        // When append is set, it is called once per row to produce that row; otherwise row i is
        // taken from at.
        void* row = rows.append != nullptr ? rows.append(record) : rows.at(record, i);
        if (row == nullptr) continue;  // out of memory: this row is skipped
        for (const Setting& s : group.settings) {
            const SettingKey key(s.stem, instanceNumber, i, rows.unsignedKeys);
            if (!key.Valid()) continue;
            if (LoadOne(s, static_cast<uint8_t*>(row), key.Text(), file) < 0) return -1;
        }
    }
    return 0;
}

// Groups load in table order, and the first -1 stops the loading of later groups.
int32_t LoadSettings(const SettingsTable& table, void* record, uint32_t instanceNumber,
                     const ParameterFile& file) {
    for (const SettingGroup& group : table.groups) {
        if (LoadGroup(group, record, instanceNumber, file) < 0) return -1;
    }
    return 0;
}

bool SaveGroup(const SettingGroup& group, void* record, uint32_t instanceNumber,
               const ParameterFile& file) {
    // Every write happens between the batch's construction and End(), whose result is returned.
    ParameterWriteBatch batch;
    WriteGroup(group, record, instanceNumber, file);
    return batch.End();
}

bool SaveSettings(const SettingsTable& table, void* record, uint32_t instanceNumber,
                  const ParameterFile& file) {
    ParameterWriteBatch batch;
    for (const SettingGroup& group : table.groups) WriteGroup(group, record, instanceNumber, file);
    return batch.End();
}

// Fails with an empty text when snprintf fails or the output was cut. "Port2" needs 6 bytes, so
// with size 5 the length 5 is not below 5 and the call fails.
bool FormatSettingKey(const char* stem, uint32_t instanceNumber, int32_t row, bool unsignedKeys,
                      char* text, size_t size) {
    if (text == nullptr || size == 0) return false;
    const int length =
        row < 0 ? std::snprintf(text, size, "%s%d", stem, static_cast<int>(instanceNumber))
        : unsignedKeys
            ? std::snprintf(text, size, "%s%u_%u", stem, instanceNumber, static_cast<unsigned>(row))
            : std::snprintf(text, size, "%s%d_%d", stem, static_cast<int>(instanceNumber),
                            static_cast<int>(row));
    if (length < 0 || static_cast<size_t>(length) >= size) {
        text[0] = '\0';
        return false;
    }
    return true;
}

bool FormatSettingValue(const Setting& s, const void* base, char* text, size_t size) {
    if (text == nullptr || size == 0) return false;
    const uint8_t* field = static_cast<const uint8_t*>(base) + s.offset;
    // Starts empty, so a Character setting with size below 2 yields "" and still returns true.
    text[0] = '\0';
    switch (s.kind) {
        case SettingKind::Signed:
            // A 2-byte field holding 0xFFFF prints "-1" as Signed and "65535" as Unsigned.
            std::snprintf(text, size, "%lld",
                          static_cast<long long>(ReadNumber(field, s.width, true)));
            break;
        case SettingKind::Unsigned:
            std::snprintf(text, size, "%lld",
                          static_cast<long long>(ReadNumber(field, s.width, false)));
            break;
        case SettingKind::Character:
            if (size >= 2) {
                text[0] = static_cast<char>(field[0]);
                text[1] = '\0';
            }
            break;
        case SettingKind::Text: {
            // The field may lack its terminator after an edit: never read past it.
            const size_t length =
                s.width != 0 ? strnlen(reinterpret_cast<const char*>(field), s.width - 1u) : 0;
            // The copy is cut to size - 1 characters so the terminator always fits.
            const size_t kept = length < size ? length : size - 1;
            std::memcpy(text, field, kept);
            text[kept] = '\0';
            break;
        }
        case SettingKind::HexBytes:
            // When the buffer is too small, the text stays empty and the result is still true.
            FormatHexBytes(field, s.width, text, size);
            break;
        case SettingKind::Codec:
            if (s.codec == nullptr || s.codec->format == nullptr) return false;
            return s.codec->format(field, text, size);
    }
    return true;
}

// Each byte takes three characters and one more is needed for the terminator, so {0x0A, 0xFF}
// gives "0A FF " in 7 bytes. Each snprintf writes 4 bytes, and the next one overwrites the
// previous terminator.
void FormatHexBytes(const uint8_t* bytes, size_t count, char* text, size_t size) {
    if (text == nullptr || size == 0) return;
    text[0] = '\0';
    if (count * 3 + 1 > size) return;
    for (size_t i = 0; i < count; ++i) {
        std::snprintf(text + 3 * i, 4, "%.2X ", static_cast<unsigned>(bytes[i]));
    }
}

// Trailing spaces are dropped, and the length must then be exactly 3 * count - 1, so two bytes
// need 5 characters, as in "0A FF". Separator characters are not checked. A byte with a bad first
// digit stays 0, and a bad second digit leaves the first digit alone, so "Ax" gives 0x0A. A count
// of 0 fails.
bool ParseHexBytes(const char* text, uint8_t* bytes, size_t count) {
    std::memset(bytes, 0, count);
    size_t length = std::strlen(text);
    while (length > 0 && text[length - 1] == ' ') --length;
    if (count == 0 || length != 3 * count - 1) return false;
    const auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    };
    for (size_t i = 0; i < count; ++i) {
        const int high = digit(text[3 * i]);
        if (high < 0) continue;
        const int low = digit(text[3 * i + 1]);
        bytes[i] = static_cast<uint8_t>(low < 0 ? high : high * 16 + low);
    }
    return true;
}

}  // namespace framework
