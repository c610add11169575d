/*
 * Reads a driver's settings table against a parameter file. It loads a record, lists each key's
 * stored text beside the value the record holds, finds which instance numbers the file has keys
 * for, and names the first absent required key. Keys are formatted by the framework from a stem,
 * an instance and an optional row. FindUses matches key stems without regard to case.
 * SettingsRecord owns zeroed storage sized from the table, and on destruction it lets each row
 * group clear what it holds.
 */
#include "refhost/settings_reading.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <set>

#include "framework/parameter_file.h"
#include "platform/profile.h"

namespace refhost {
namespace {

using framework::ParameterFile;
using framework::Setting;
using framework::SettingGroup;

// Texts read or written here fit the engine's buffer (a list of 256 bytes).
constexpr size_t kTextSize = 1024;

// Yields an empty string when the key does not fit the buffer or cannot be formatted.
std::string KeyOf(const char* stem, uint32_t instance, int32_t row, bool unsignedKeys) {
    char key[framework::kKeyBufferSize];
    return framework::FormatSettingKey(stem, instance, row, unsignedKeys, key, sizeof key)
               ? std::string(key)
               : std::string();
}

// "tavrin_pc32_numescl_" -> "numescl"; "halbrun_word_" -> "halbrun_word".
std::string ShortName(const char* stem, const char* driver) {
    std::string name = stem;
    const std::string prefix = std::string(driver) + "_pc32_";
    // The prefix is removed only at the start, and a single trailing underscore is dropped.
    if (name.compare(0, prefix.size(), prefix) == 0) name.erase(0, prefix.size());
    if (!name.empty() && name.back() == '_') name.pop_back();
    return name;
}

SettingReading Reading(const SettingGroup& group, const Setting* setting, int32_t row,
                       const std::string& key, const char* driver, const ParameterFile& file) {
    SettingReading reading;
    reading.group = &group;
    reading.setting = setting;
    reading.row = row;
    reading.key = key;
    // A count reading has no setting, so its name comes from the count stem.
    reading.name = ShortName(setting != nullptr ? setting->stem : group.rows->countStem, driver);
    char text[kTextSize];
    // Reading with the absent marker as the default tells a missing key apart from one stored with
    // empty text. In both cases storedText is empty, but stored differs.
    file.ReadString(key.c_str(), framework::kAbsentMarker, text, sizeof text);
    reading.stored = std::strcmp(text, framework::kAbsentMarker) != 0;
    if (reading.stored) reading.storedText = text;
    return reading;
}

bool EqualNoCase(char a, char b) {
    return std::tolower(static_cast<unsigned char>(a)) ==
           std::tolower(static_cast<unsigned char>(b));
}

// The key's instance number when it is stem + "N" (row false) or stem + "N_R"
// (row true).
bool InstanceOfKey(const std::string& key, const char* stem, bool row, uint32_t* instance) {
    // The key must be longer than the stem, and the stem is compared without regard to case. For
    // stem "abc_" with row true, "ABC_12_3" gives 12, while "abc_12x" and "abc_12" fail.
    const size_t stemLength = std::strlen(stem);
    if (key.size() <= stemLength ||
        !std::equal(stem, stem + stemLength, key.begin(), EqualNoCase)) {
        return false;
    }
    size_t at = stemLength;
    uint64_t number = 0;
    const size_t digitsFrom = at;
    while (at < key.size() && std::isdigit(static_cast<unsigned char>(key[at])) != 0) {
        number = number * 10 + static_cast<uint64_t>(key[at] - '0');
        // Checking after each digit keeps the value within 32 bits, and the earlier bound keeps
        // number * 10 from overflowing 64 bits.
        if (number > UINT32_MAX) return false;
        ++at;
    }
    if (at == digitsFrom) return false;
    if (row) {
        if (at >= key.size() || key[at] != '_') return false;
        // Row digits are only required to be present; their value is not read or bounded.
        const size_t rowFrom = ++at;
        while (at < key.size() && std::isdigit(static_cast<unsigned char>(key[at])) != 0) ++at;
        if (at == rowFrom) return false;
    }
    if (at != key.size()) return false;
    *instance = static_cast<uint32_t>(number);
    return true;
}

}  // namespace

// The trailing () zeroes the storage, which is rounded up to whole uint64_t words: a recordSize of
// 13 takes 2 words, or 16 bytes.
SettingsRecord::SettingsRecord(const framework::SettingsTable& table)
    : table_(table),
      storage_(new uint64_t[(table.recordSize + sizeof(uint64_t) - 1) / sizeof(uint64_t)]()) {}

SettingsRecord::~SettingsRecord() {
    for (const SettingGroup& group : table_.groups) {
        // Clear hooks release row data that a load may have placed in the record.
        if (group.rows != nullptr && group.rows->clear != nullptr) group.rows->clear(Bytes());
    }
}

int32_t SettingsRecord::Load(const std::string& path, uint32_t instance) {
    const ParameterFile file(path.c_str(), ParameterFile::Access::ReadOnly);
    // Returns LoadSettings' own result; a negative value means the load failed.
    return framework::LoadSettings(table_, Bytes(), instance, file);
}

// Readings follow table order: a plain group's settings, or a row group's count key and then its
// rows one by one. value stays empty when FormatSettingValue fails.
std::vector<SettingReading> ReadBack(const framework::SettingsTable& table, void* record,
                                     uint32_t instance, const std::string& path) {
    const ParameterFile file(path.c_str(), ParameterFile::Access::ReadOnly);
    std::vector<SettingReading> readings;
    char text[kTextSize];
    for (const SettingGroup& group : table.groups) {
        if (group.rows == nullptr) {
            for (const Setting& setting : group.settings) {
                SettingReading reading =
                    Reading(group, &setting, -1, KeyOf(setting.stem, instance, -1, false),
                            table.driver, file);
                if (framework::FormatSettingValue(setting, record, text, sizeof text)) {
                    reading.value = text;
                }
                readings.push_back(std::move(reading));
            }
            continue;
        }
        const framework::SettingRows& rows = *group.rows;
        if (rows.countStem != nullptr) {
            SettingReading count = Reading(
                group, nullptr, -1, KeyOf(rows.countStem, instance, -1, false), table.driver, file);
            // The count value is taken from the record, not from the file.
            count.value = std::to_string(rows.count(record));
            readings.push_back(std::move(count));
        }
        // Rows run until at returns null, so the record decides how many are listed.
        for (int32_t row = 0;; ++row) {
            const void* base = rows.at(record, row);
            if (base == nullptr) break;
            for (const Setting& setting : group.settings) {
                SettingReading reading = Reading(
                    group, &setting, row, KeyOf(setting.stem, instance, row, rows.unsignedKeys),
                    table.driver, file);
                if (framework::FormatSettingValue(setting, base, text, sizeof text)) {
                    reading.value = text;
                }
                readings.push_back(std::move(reading));
            }
        }
    }
    return readings;
}

// Each key in the section is tested against every stem of every group. The set removes duplicates
// and orders instances ascending.
std::vector<uint32_t> FindUses(const framework::SettingsTable& table, const std::string& path) {
    std::set<uint32_t> uses;
    for (const std::string& key :
         platform::ProfileReadKeys(framework::kParameterSection, path.c_str())) {
        for (const SettingGroup& group : table.groups) {
            uint32_t instance = 0;
            const bool rows = group.rows != nullptr;
            if (rows && group.rows->countStem != nullptr &&
                InstanceOfKey(key, group.rows->countStem, false, &instance)) {
                uses.insert(instance);
            }
            for (const Setting& setting : group.settings) {
                if (InstanceOfKey(key, setting.stem, rows, &instance)) uses.insert(instance);
            }
        }
    }
    return {uses.begin(), uses.end()};
}

// Only plain groups are searched, and the first absent required key in table order is returned. An
// empty result means none is missing.
std::string MissingRequiredKey(const framework::SettingsTable& table, uint32_t instance,
                               const std::string& path) {
    const ParameterFile file(path.c_str(), ParameterFile::Access::ReadOnly);
    char text[kTextSize];
    for (const SettingGroup& group : table.groups) {
        if (group.rows != nullptr) continue;
        for (const Setting& setting : group.settings) {
            if ((setting.flags & framework::kSettingRequired) == 0) continue;
            const std::string key = KeyOf(setting.stem, instance, -1, false);
            file.ReadString(key.c_str(), framework::kAbsentMarker, text, sizeof text);
            if (std::strcmp(text, framework::kAbsentMarker) == 0) return key;
        }
    }
    return {};
}

}  // namespace refhost
