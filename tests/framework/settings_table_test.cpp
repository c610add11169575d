// Settings descriptions: load and save of a record through its description,
// on a parameter file named by its path (no driver library state involved).
#include "framework/settings_table.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "temp_dir.h"

namespace {

using framework::ParameterFile;
using framework::Setting;
using framework::SettingKind;

#pragma pack(push, 1)
// Tests the loading and saving of the packed Sample record through settings descriptions against a
// parameter file. The kPlain, kRepaired and kRequired arrays describe single fields by key stem,
// kind and field. kFixedRows and kCountedRows make the rows and list groups repeat their settings
// per row, giving keys such as t_read_2_0, with the row index after the instance number. kTable
// joins three groups, and their order fixes the order in which SaveSettings writes keys. Each test
// fills the file through Store, calls a load or save, then checks record fields or the file text.
// appendFailsAt is global state read by the counted list's append and reset in SetUp.
struct Row {
    int16_t function;
    uint16_t count;
};

// The offsets and widths that FRAMEWORK_SETTING_FIELD takes from this packed layout are what the
// load and save write through; text holds at most 7 characters and a terminator.
struct Sample {
    uint32_t number;
    int32_t speed;
    uint16_t word;
    uint8_t slave;
    char parity;
    char text[8];
    uint8_t stations[4];
    Row rows[3];
    uint32_t listCount;  // rows of the counted list in use
    uint8_t list[4];
};
#pragma pack(pop)

constexpr Setting kPlain[] = {
    {.stem = "s_speed_",
     .kind = SettingKind::Signed,
     FRAMEWORK_SETTING_FIELD(Sample, speed),
     .defaultNumber = 9600},
    {.stem = "s_word_",
     .kind = SettingKind::Unsigned,
     FRAMEWORK_SETTING_FIELD(Sample, word),
     .defaultNumber = 1},
    {.stem = "s_slave_", .kind = SettingKind::Unsigned, FRAMEWORK_SETTING_FIELD(Sample, slave)},
    {.stem = "s_parity_",
     .kind = SettingKind::Character,
     FRAMEWORK_SETTING_FIELD(Sample, parity),
     .defaultNumber = 'N'},
    {.stem = "s_text_", .kind = SettingKind::Text, FRAMEWORK_SETTING_FIELD(Sample, text)},
};

// Written back when absent or not valid, as a driver that repairs its file.
constexpr Setting kRepaired[] = {
    {.stem = "r_wd_",
     .kind = SettingKind::Signed,
     FRAMEWORK_SETTING_FIELD(Sample, speed),
     .defaultNumber = 500,
     .flags = framework::kSettingWriteDefaultBack},
    {.stem = "r_stations_",
     .kind = SettingKind::HexBytes,
     FRAMEWORK_SETTING_FIELD(Sample, stations),
     .flags = framework::kSettingWriteDefaultBack},
};

// Only q_word_ is required, so a file without it stops the load there with -1: q_first_ is already
// loaded and q_slave_ is never reached.
constexpr Setting kRequired[] = {
    {.stem = "q_first_",
     .kind = SettingKind::Signed,
     FRAMEWORK_SETTING_FIELD(Sample, speed),
     .defaultNumber = 7},
    {.stem = "q_word_",
     .kind = SettingKind::Unsigned,
     FRAMEWORK_SETTING_FIELD(Sample, word),
     .flags = framework::kSettingRequired},
    {.stem = "q_slave_",
     .kind = SettingKind::Unsigned,
     FRAMEWORK_SETTING_FIELD(Sample, slave),
     .defaultNumber = 9},
};

// Fixed rows in the record, one key per row in a form of the driver's own
// ("function,count"); a row with function 0 is not stored.
void ParseRow(const char* text, void* field) {
    // Starts from a zero row, so text that does not hold both numbers stores function 0, which
    // FormatRow then leaves out of the file.
    Row row{};
    int function = 0;
    unsigned count = 0;
    // Both fields must match: "10,5" gives function 10 and count 5, while "10" alone leaves the
    // whole row zero.
    if (std::sscanf(text, "%d,%u", &function, &count) == 2) {
        row.function = static_cast<int16_t>(function);
        row.count = static_cast<uint16_t>(count);
    }
    // Copied with memcpy because the field is an untyped pointer into the packed record.
    std::memcpy(field, &row, sizeof row);
}
// Returning false means the row has no key; the ACodecRemovesTheKeysOfRowsItDoesNotStore test
// shows that an existing key for such a row is removed from the file.
bool FormatRow(const void* field, char* text, size_t size) {
    Row row{};
    std::memcpy(&row, field, sizeof row);
    // Rows whose function is 0 or negative are not stored: in the round-trip test, rows {0,9} and
    // {-1,2} give no t_read_2_1 or t_read_2_2 key and load back as zero.
    if (row.function <= 0) return false;
    std::snprintf(text, size, "%d,%u", row.function, static_cast<unsigned>(row.count));
    return true;
}
constexpr framework::SettingCodec kRowCodec{ParseRow, FormatRow};
// Offset 0 and width sizeof(Row) are taken from the row pointer that kFixedRows.at returns, not
// from the start of the Sample.
constexpr Setting kRowSettings[] = {
    {.stem = "t_read_",
     .kind = SettingKind::Codec,
     .offset = 0,
     .width = sizeof(Row),
     .defaultText = "",
     .codec = &kRowCodec},
};
// There is no countStem, so no count key is written. The count is always 3, append and clear are
// null, and unsignedKeys makes the instance and row print unsigned, which the 0xFFFFFFFF test
// relies on.
constexpr framework::SettingRows kFixedRows{
    .countStem = nullptr,
    .maxRows = 3,
    .unsignedKeys = true,
    .count = [](void*) -> int32_t { return 3; },
    .at = [](void* record, int32_t i) -> void* {
        // Bounded by the three entries of Sample::rows; an index of 3 or more gives null.
        return i < 3 ? static_cast<Sample*>(record)->rows + i : nullptr;
    },
    .append = nullptr,
    .clear = nullptr,
};

// A counted list of at most 4 one-byte rows; the fifth allocation "fails".
constexpr Setting kListSettings[] = {
    {.stem = "l_value_", .kind = SettingKind::Unsigned, .offset = 0, .width = 1},
};
// Counts appends down; the append that finds it at 0 fails. For example, 1 lets the first append
// through and fails the second, while -1 from SetUp never reaches 0 in a test.
int appendFailsAt = -1;
// The count is stored under l_count_ before the rows. On load, the CountedRows test shows it is
// cut to maxRows (9 becomes 4) and a negative count loads no rows.
constexpr framework::SettingRows kCountedRows{
    .countStem = "l_count_",
    .maxRows = 4,
    .unsignedKeys = false,
    .count = [](void* record) -> int32_t {
        // The count decides how many l_value_ keys a save writes: 2 gives l_value_2_0 and
        // l_value_2_1.
        return static_cast<int32_t>(static_cast<Sample*>(record)->listCount);
    },
    .at = [](void* record, int32_t i) -> void* {
        Sample* s = static_cast<Sample*>(record);
        // Only rows below listCount exist; the cast turns a negative index into a large unsigned
        // value, so it also gives null.
        return static_cast<uint32_t>(i) < s->listCount ? s->list + i : nullptr;
    },
    .append = [](void* record) -> void* {
        Sample* s = static_cast<Sample*>(record);
        // The post-decrement runs on every call, before the full-list test, so the countdown
        // advances even when the list already holds 4 rows and that append fails anyway.
        if (appendFailsAt-- == 0 || s->listCount == 4) return nullptr;
        // Hands out the next free byte and only then grows listCount, so a row counts once it has
        // been made.
        return s->list + s->listCount++;
    },
    .clear = [](void* record) { static_cast<Sample*>(record)->listCount = 0; },
};

// Group order is the key order of a full save: plain keys, then t_read_ rows, then l_count_
// followed by the l_value_ rows.
constexpr framework::SettingGroup kGroups[] = {
    {.name = "plain", .settings = kPlain},
    {.name = "rows", .settings = kRowSettings, .rows = &kFixedRows},
    {.name = "list", .settings = kListSettings, .rows = &kCountedRows},
};
constexpr framework::SettingsTable kTable{
    .driver = "sample", .recordSize = sizeof(Sample), .groups = kGroups};

class SettingsTable : public ::testing::Test {
protected:
    // appendFailsAt is global, so each test starts with appends that do not fail.
    void SetUp() override { appendFailsAt = -1; }
    void Store(const std::string& lines) {
        // Every file starts with the [halbrun_drvio] section and uses CRLF lines, the same form
        // the saves are checked against.
        testsupport::WriteText(path_, "[halbrun_drvio]\r\n" + lines);
    }
    std::string Stored() const { return testsupport::ReadText(path_); }
    // The keys of the file in the order they stand.
    std::vector<std::string> Keys() const {
        std::vector<std::string> keys;
        const std::string text = Stored();
        // Starting at the first newline skips the section header. The newline that ends the last
        // line finds no '=' after it, so it adds nothing.
        for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1)) {
            const size_t end = text.find('=', at);
            if (end != std::string::npos) keys.push_back(text.substr(at + 1, end - at - 1));
        }
        return keys;
    }

    testsupport::TempDir dir_;
    // dir_ is declared first, so the folder exists before path_ and then file_ are built from it.
    std::string path_ = dir_.File("params.ini");
    ParameterFile file_{path_.c_str()};
    Sample sample_{};
};

TEST_F(SettingsTable, NumbersKeepTheirLowBytesAndAbsentKeysTheirDefaults) {
    Store(
        "s_speed_3=-19200\r\ns_word_3=70000\r\ns_slave_3=300\r\ns_parity_3=e\r\n"
        "s_text_3=a long text\r\n");
    ASSERT_EQ(framework::LoadGroup(kGroups[0], &sample_, 3, file_), 0);
    EXPECT_EQ(sample_.speed, -19200);
    // Unsigned values keep their low 16 bits: 70000 is 0x11170, which is stored as 0x1170, that is
    // 4464.
    EXPECT_EQ(sample_.word, 70000 & 0xFFFF);
    // 300 does not fit in one byte: 300 - 256 = 44.
    EXPECT_EQ(sample_.slave, 44);
    EXPECT_EQ(sample_.parity, 'e');
    EXPECT_STREQ(sample_.text, "a long ");  // 7 characters and the terminator

    Sample fresh{};
    ASSERT_EQ(framework::LoadGroup(kGroups[0], &fresh, 4, file_), 0);  // nothing for instance 4
    EXPECT_EQ(fresh.speed, 9600);
    EXPECT_EQ(fresh.word, 1);
    EXPECT_EQ(fresh.parity, 'N');
    // For an absent text key with no defaultText, the field still gets "NU".
    EXPECT_STREQ(fresh.text, "NU");
}

TEST_F(SettingsTable, SaveWritesInTheOrderOfTheDescriptionAndLoadGivesItBack) {
    sample_ = {.number = 0,
               .speed = -5,
               .word = 65535,
               .slave = 200,
               .parity = 'o',
               .text = "abc",
               .stations = {},
               .rows = {{10, 5}, {0, 9}, {-1, 2}},
               .listCount = 2,
               .list = {7, 8}};
    // Saved as instance 2: every key ends in _2, and row keys add _ and the row index.
    framework::SaveSettings(kTable, &sample_, 2, file_);
    // Only t_read_2_0 appears, because FormatRow drops rows 1 and 2; the list writes its count and
    // then listCount value keys.
    EXPECT_EQ(Keys(), (std::vector<std::string>{"s_speed_2", "s_word_2", "s_slave_2", "s_parity_2",
                                                "s_text_2", "t_read_2_0", "l_count_2",
                                                "l_value_2_0", "l_value_2_1"}));
    EXPECT_NE(Stored().find("s_word_2=65535\r\n"), std::string::npos);
    EXPECT_NE(Stored().find("t_read_2_0=10,5\r\n"), std::string::npos);

    Sample back{};
    ASSERT_EQ(framework::LoadSettings(kTable, &back, 2, file_), 0);
    EXPECT_EQ(back.speed, -5);
    EXPECT_EQ(back.word, 65535);
    EXPECT_EQ(back.slave, 200);
    EXPECT_EQ(back.parity, 'o');
    EXPECT_STREQ(back.text, "abc");
    EXPECT_EQ(back.rows[0].function, 10);
    EXPECT_EQ(back.rows[0].count, 5);
    EXPECT_EQ(back.rows[2].function, 0) << "rows not stored load empty";
    EXPECT_EQ(back.listCount, 2u);
    EXPECT_EQ(back.list[1], 8);
}

TEST_F(SettingsTable, ASaveTellsWhetherEveryWriteWentIntoTheFile) {
    sample_.listCount = 2;
    EXPECT_TRUE(framework::SaveSettings(kTable, &sample_, 2, file_));
    EXPECT_TRUE(framework::SaveGroup(kGroups[2], &sample_, 3, file_));
    EXPECT_NE(Stored().find("l_count_3=2\r\n"), std::string::npos);

    // A file inside a folder that does not exist cannot be written, so every save to it reports
    // false.
    const std::string unwritable = dir_.File("no_such_dir/params.ini");
    const ParameterFile nowhere(unwritable.c_str());
    EXPECT_FALSE(framework::SaveSettings(kTable, &sample_, 2, nowhere));
    EXPECT_FALSE(framework::SaveGroup(kGroups[0], &sample_, 2, nowhere));
    // A ParameterFile with no path fails the save as well.
    EXPECT_FALSE(framework::SaveGroup(kGroups[0], &sample_, 2, ParameterFile(nullptr)));
    // Each save starts afresh.
    EXPECT_TRUE(framework::SaveGroup(kGroups[0], &sample_, 2, file_));
}

TEST_F(SettingsTable, ACodecRemovesTheKeysOfRowsItDoesNotStore) {
    // 4294967295 is 0xFFFFFFFF printed unsigned. Row 1 is then set to function 0, so the save has
    // nothing to write for it and must remove this key.
    Store("t_read_4294967295_1=3,3\r\n");
    sample_.rows[1] = {0, 0};
    framework::SaveGroup(kGroups[1], &sample_, 0xFFFFFFFF, file_);  // "%u_%u" keys
    EXPECT_EQ(Stored().find("t_read_4294967295_1"), std::string::npos);
}

TEST_F(SettingsTable, CountedRowsAreBoundedAndAFailedRowIsSkipped) {
    Store("l_count_1=9\r\nl_value_1_0=1\r\nl_value_1_1=2\r\nl_value_1_2=3\r\nl_value_1_3=4\r\n");
    ASSERT_EQ(framework::LoadGroup(kGroups[2], &sample_, 1, file_), 0);
    EXPECT_EQ(sample_.listCount, 4u) << "a count above maxRows is cut";

    sample_ = {};
    appendFailsAt = 1;  // the second row cannot be made: its keys are passed over
    ASSERT_EQ(framework::LoadGroup(kGroups[2], &sample_, 1, file_), 0);
    // Four rows are in the file and one is lost: the keys of l_value_1_1 (value 2) are passed
    // over, and the rows after it move down to list indices 1 and 2.
    ASSERT_EQ(sample_.listCount, 3u);
    EXPECT_EQ(sample_.list[0], 1);
    EXPECT_EQ(sample_.list[1], 3);
    EXPECT_EQ(sample_.list[2], 4);

    sample_ = {};
    Store("l_count_1=-4\r\nl_value_1_0=1\r\n");
    ASSERT_EQ(framework::LoadGroup(kGroups[2], &sample_, 1, file_), 0);
    // A negative count loads no rows, even though l_value_1_0 is present.
    EXPECT_EQ(sample_.listCount, 0u);
}

TEST_F(SettingsTable, ARequiredSettingAbsentStopsTheLoad) {
    const framework::SettingGroup group{.name = "required", .settings = kRequired};
    Store("q_first_1=3\r\nq_slave_1=4\r\n");
    EXPECT_EQ(framework::LoadGroup(group, &sample_, 1, file_), -1);
    EXPECT_EQ(sample_.speed, 3) << "loaded before the stop";
    EXPECT_EQ(sample_.slave, 0) << "not loaded after it";
    Store("q_word_1=junk\r\nq_slave_1=4\r\n");
    EXPECT_EQ(framework::LoadGroup(group, &sample_, 1, file_), 0) << "present, if not a number";
    EXPECT_EQ(sample_.slave, 4);
}

TEST_F(SettingsTable, DefaultsAreWrittenBackWhereAsked) {
    const framework::SettingGroup group{.name = "repaired", .settings = kRepaired};
    // "x" is not a number, so r_wd_ takes 500 and writes it back. The hex text has four groups;
    // "zz" reads as 0, the bytes load, and the line stays as typed.
    Store("r_wd_5=x\r\nr_stations_5=f0 zz 1  0A\r\n");
    ASSERT_EQ(framework::LoadGroup(group, &sample_, 5, file_), 0);
    EXPECT_EQ(sample_.speed, 500);
    EXPECT_EQ(sample_.stations[0], 0xF0);
    EXPECT_EQ(sample_.stations[1], 0) << "no number in zz";
    EXPECT_EQ(sample_.stations[2], 1);
    EXPECT_EQ(sample_.stations[3], 0x0A);
    EXPECT_NE(Stored().find("r_wd_5=500\r\n"), std::string::npos);
    EXPECT_NE(Stored().find("r_stations_5=f0 zz 1  0A\r\n"), std::string::npos) << "kept: 4 groups";

    Store("r_wd_5=700\r\nr_stations_5=F0 F0 00\r\n");  // three groups where four are wanted
    sample_.stations[0] = 0x77;
    ASSERT_EQ(framework::LoadGroup(group, &sample_, 5, file_), 0);
    EXPECT_EQ(sample_.speed, 700);
    // With too few groups the whole value is invalid: stations take their default of zero bytes,
    // replacing 0x77, and that default is written back as four "00 " groups.
    EXPECT_EQ(sample_.stations[0], 0);
    EXPECT_NE(Stored().find("r_wd_5=700\r\n"), std::string::npos);
    EXPECT_NE(Stored().find("r_stations_5=00 00 00 00 \r\n"), std::string::npos);

    Store("");
    ASSERT_EQ(framework::LoadGroup(group, &sample_, 6, file_), 0);
    // Both keys are absent for instance 6, so both defaults are appended in description order.
    EXPECT_NE(Stored().find("r_wd_6=500\r\nr_stations_6=00 00 00 00 \r\n"), std::string::npos);
}

TEST_F(SettingsTable, HexBytesAreUpperCaseGroupsEachFollowedByABlank) {
    const uint8_t bytes[3] = {0xF0, 0x0A, 0x00};
    char text[16];
    // Each byte becomes two upper-case digits and a blank, so 3 bytes need 9 characters plus the
    // terminator.
    framework::FormatHexBytes(bytes, 3, text, sizeof text);
    EXPECT_STREQ(text, "F0 0A 00 ");
    // A size of 9 leaves no room for the terminator after those 9 characters.
    framework::FormatHexBytes(bytes, 3, text, 9);  // does not fit: nothing
    EXPECT_STREQ(text, "");
}

}  // namespace
