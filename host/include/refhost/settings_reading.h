// A driver's settings read from a parameter file through the driver's own
// settings description, without writing anything into the file: the uses
// the file holds, a use's record, and each setting read back beside the text
// stored for it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "framework/settings_table.h"

namespace refhost {

// A zero-filled record of the description's size, loaded from a file as the
// driver's CreateAndLoad would load it (the driver's write-backs of repaired
// values are not made). Rows the load allocates are freed with the record.
class SettingsRecord {
public:
    explicit SettingsRecord(const framework::SettingsTable& table);
    ~SettingsRecord();
    SettingsRecord(const SettingsRecord&) = delete;
    SettingsRecord& operator=(const SettingsRecord&) = delete;

    // The driver's load result: 0, or -1 when a required setting is absent
    // (what comes before it is loaded).
    int32_t Load(const std::string& path, uint32_t instance);
    void* Bytes() { return storage_.get(); }
    const void* Bytes() const { return storage_.get(); }

private:
    const framework::SettingsTable& table_;
    // 8-byte units: every field of a record is at most 8-byte aligned.
    std::unique_ptr<uint64_t[]> storage_;
};

// One setting as the record holds it after the load, and as the file stores it.
struct SettingReading {
    const framework::SettingGroup* group = nullptr;
    // nullptr for the row count of a group of rows.
    const framework::Setting* setting = nullptr;
    int32_t row = -1;     // -1: a setting of the use itself
    std::string key;      // "tavrin_pc32_numescl_1_2"
    std::string name;     // the key's stem without the driver's prefix: "numescl"
    std::string value;    // the field as a save would write it
    bool stored = false;  // the file holds a value (absent and "NU" are not stored)
    std::string storedText;
};

// Every setting of the record in the description's order: for a group of
// rows, its count key (when it has one) and then each row the record holds.
// The record is not changed (its rows are reached through the description's
// row functions, which take it as the driver's code does).
std::vector<SettingReading> ReadBack(const framework::SettingsTable& table, void* record,
                                     uint32_t instance, const std::string& path);

// The instance numbers for which the file holds at least one key of the
// description, in increasing order.
std::vector<uint32_t> FindUses(const framework::SettingsTable& table, const std::string& path);

// The first required setting of the use that the file does not hold (the one
// that makes the driver's load answer -1), or "" when none is missing.
std::string MissingRequiredKey(const framework::SettingsTable& table, uint32_t instance,
                               const std::string& path);

}  // namespace refhost
