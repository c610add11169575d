// corvane's request tables on their own, linked without the driver's code or
// state: the function tables and their look-up, the transfer units, the read
// and write checks, the stored text of a request, and the load and save of
// both tables through the settings description.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "corvane_instance.h"
#include "corvane_settings.h"
#include "framework/settings_table.h"
#include "function_tables.h"
#include "request_check.h"
#include "request_text.h"
#include "temp_dir.h"

namespace {

using corvane::ExchangeRequest;
using corvane::FunctionTable;
using corvane::TransferUnit;
using corvane::VariableRef;

// The stored text writes each kind as a number. The load rows below show kNone written as 65535
// and read back as -1, so every kind is compared through Fields, which widens it to a signed
// 64-bit value.
constexpr int16_t kNone = corvane::kNoVariable;
constexpr int16_t kInput = corvane::kInputVariable;
constexpr int16_t kOutput = corvane::kOutputVariable;
constexpr int16_t kWord = corvane::kWordVariable;

// A zeroed record as the framework hands it over; packed fields are compared
// by value (+field).
struct RecordBuffer {
    // Raw bytes rather than a CorvaneInstance value, so that tests can prefill the whole record
    // with a byte pattern (0x77 below) and then see which bytes a load writes and which it leaves
    // alone.
    alignas(8) unsigned char bytes[corvane::kRecordSize] = {};
    corvane::CorvaneInstance& Record() {
        return *reinterpret_cast<corvane::CorvaneInstance*>(bytes);
    }
};

// The stored fields in their stored order, for comparisons and messages.
std::vector<int64_t> Fields(const ExchangeRequest& r) {
    // Widened to int64_t so that one vector holds signed function and kinds, 16-bit fields and the
    // 32-bit address without changing any value. The order matches the eleven comma-separated
    // fields of the stored text.
    return {r.function,      r.channel,     r.equipment,   r.count,
            r.address,       r.data.kind,   r.data.index,  r.trigger.kind,
            r.trigger.index, r.status.kind, r.status.index};
}

// readword on channel 0, equipment 5: ten words from address 100 into words
// 100 to 109, no trigger, status into word 200.
constexpr const char* kExample = "10,0,5,10,100,5,100,65535,0,5,200";

// The read table has codes 1 to 16 and the write table codes 1 to 12. Codes 0, -1 and one past the
// last are not found.
TEST(CorvaneFunctionTables, CodesNamesAndUnits) {
    EXPECT_EQ(corvane::FunctionCount(FunctionTable::Read), 16u);
    EXPECT_EQ(corvane::FunctionCount(FunctionTable::Write), 12u);
    struct Case {
        FunctionTable table;
        int32_t code;
        const char* name;  // nullptr: not found
        TransferUnit unit;
    };
    const Case cases[] = {
        {FunctionTable::Read, 1, "readpackbit", TransferUnit::Bit},
        {FunctionTable::Read, 3, "readpackqbit", TransferUnit::Bit},
        {FunctionTable::Read, 6, "readpackqbyte", TransferUnit::Byte},
        {FunctionTable::Read, 9, "readqbyte", TransferUnit::Byte},
        {FunctionTable::Read, 13, "readwordbcd", TransferUnit::Word},
        {FunctionTable::Read, 15, "readfword", TransferUnit::DoubleWord},
        {FunctionTable::Read, 16, "readident", TransferUnit::Word},
        {FunctionTable::Write, 2, "writepackqbit", TransferUnit::Bit},
        {FunctionTable::Write, 6, "writeqbyte", TransferUnit::Byte},
        {FunctionTable::Write, 10, "writedword", TransferUnit::DoubleWord},
        {FunctionTable::Write, 12, "watchdog", TransferUnit::Word},
        {FunctionTable::Read, 0, nullptr, {}},
        {FunctionTable::Read, 17, nullptr, {}},
        {FunctionTable::Read, -1, nullptr, {}},
        {FunctionTable::Write, 13, nullptr, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        // Prefilled so that a failed look-up can be shown to leave the caller's buffer unchanged.
        char name[32] = "untouched";
        // The three-argument form returns true only for a known code, and only then copies the
        // name.
        EXPECT_EQ(corvane::LookUpFunction(c.table, c.code, name, sizeof name), c.name != nullptr);
        EXPECT_STREQ(name, c.name != nullptr ? c.name : "untouched");
        // The two-argument form only answers whether the code exists.
        EXPECT_EQ(corvane::LookUpFunction(c.table, c.code), c.name != nullptr);
        if (c.name != nullptr) {
            // Dereferenced only for rows where the code exists, because FindFunction is used here
            // just after a look-up that found it.
            EXPECT_EQ(corvane::FindFunction(c.table, c.code)->unit, c.unit);
        }
    }
    // A name cut to the place given.
    char shortName[5];
    // With a buffer of 5 bytes, readword is cut to its first four characters plus the terminator,
    // and the call still returns true.
    EXPECT_TRUE(corvane::LookUpFunction(FunctionTable::Read, 10, shortName, sizeof shortName));
    EXPECT_STREQ(shortName, "read");
}

// Words round up to whole 16-bit words: 17 bits take 2 words, and 3 bytes take 2 words at two
// bytes a word. Bits are count times 1, 8, 16 or 32. 65535 double words give 131070 words and
// 2097120 bits, which is why both results must be wider than 16 bits.
TEST(CorvaneFunctionTables, WordsAndBitsOfEachUnit) {
    struct Case {
        TransferUnit unit;
        uint32_t count, words, bits;
    };
    const Case cases[] = {
        {TransferUnit::Bit, 0, 0, 0},
        {TransferUnit::Bit, 1, 1, 1},
        {TransferUnit::Bit, 16, 1, 16},
        {TransferUnit::Bit, 17, 2, 17},
        {TransferUnit::Byte, 1, 1, 8},
        {TransferUnit::Byte, 3, 2, 24},
        {TransferUnit::Word, 10, 10, 160},
        {TransferUnit::DoubleWord, 3, 6, 96},
        {TransferUnit::Bit, 65535, 4096, 65535},
        {TransferUnit::DoubleWord, 65535, 131070, 2097120},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.count);
        EXPECT_EQ(corvane::DataWords(c.unit, c.count), c.words);
        EXPECT_EQ(corvane::DataBits(c.unit, c.count), c.bits);
    }
}

// Channel 31 and equipment 255 are the highest a read accepts, and status word 9999 is the highest
// index. Each case below changes one field past one of these limits.
ExchangeRequest GoodRead() {
    return {10, 31, 255, 10, 100, {kWord, 100}, {kNone, 0}, {kWord, 9999}};
}
// Channel 7 and equipment 98 are the highest a write accepts (8 and 99 fail). Data output 9999 is
// the index limit.
ExchangeRequest GoodWrite() { return {7, 7, 98, 4, 0, {kOutput, 9999}, {kOutput, 3}, {kNone, 0}}; }

// Each check runs in a fixed order and returns the code of the first test that fails: function -1,
// channel -2, equipment -3, data kind -4, data index -5, trigger kind -6, trigger index -7, status
// kind -8, status index -9.
TEST(CorvaneRequestCheck, FirstFailingTestGivesTheResult) {
    struct Case {
        const char* what;
        bool write;
        void (*change)(ExchangeRequest&);
        int32_t result;
    };
    const Case cases[] = {
        {"good read", false, [](ExchangeRequest&) {}, 0},
        {"good write", true, [](ExchangeRequest&) {}, 0},
        {"read function 0", false, [](ExchangeRequest& r) { r.function = 0; }, -1},
        {"read function 17", false, [](ExchangeRequest& r) { r.function = 17; }, -1},
        {"invalid mark", false, [](ExchangeRequest& r) { r.function = -1; }, -1},
        {"write function 13", true, [](ExchangeRequest& r) { r.function = 13; }, -1},
        {"read channel 32", false, [](ExchangeRequest& r) { r.channel = 32; }, -2},
        {"write channel 8", true, [](ExchangeRequest& r) { r.channel = 8; }, -2},
        {"read equipment 256", false, [](ExchangeRequest& r) { r.equipment = 256; }, -3},
        {"write equipment 99", true, [](ExchangeRequest& r) { r.equipment = 99; }, -3},
        {"read data output", false, [](ExchangeRequest& r) { r.data.kind = kOutput; }, -4},
        {"read data input", false, [](ExchangeRequest& r) { r.data.kind = kInput; }, 0},
        {"write data input", true, [](ExchangeRequest& r) { r.data.kind = kInput; }, -4},
        {"data kind 4", false, [](ExchangeRequest& r) { r.data.kind = 4; }, -4},
        {"data index 10000", false, [](ExchangeRequest& r) { r.data.index = 10000; }, -5},
        {"no data, index 10000", false,
         [](ExchangeRequest& r) {
             // The index is range-checked even when the kind is kNone.
             r.data = {kNone, 10000};
         },
         -5},
        {"trigger input", false, [](ExchangeRequest& r) { r.trigger.kind = kInput; }, -6},
        {"write trigger input", true, [](ExchangeRequest& r) { r.trigger.kind = kInput; }, -6},
        {"trigger word", false,
         [](ExchangeRequest& r) {
             // A read may be triggered by a word, and not only by an output.
             r.trigger = {kWord, 5};
         },
         0},
        {"trigger index 10000", false, [](ExchangeRequest& r) { r.trigger.index = 10000; }, -7},
        {"status output", false, [](ExchangeRequest& r) { r.status.kind = kOutput; }, -8},
        {"write status input", true, [](ExchangeRequest& r) { r.status.kind = kInput; }, -8},
        {"status index 10000", false, [](ExchangeRequest& r) { r.status.index = 10000; }, -9},
        {"no status, index 10000", true,
         [](ExchangeRequest& r) {
             // As with the data, a status index of 10000 fails the check even when no status is
             // kept.
             r.status = {kNone, 10000};
         },
         -9},
        {"channel before data", false,
         [](ExchangeRequest& r) {
             // Both the channel and the data index are out of range here. The result -2 proves the
             // channel is tested first.
             r.channel = 40;
             r.data.index = 10000;
         },
         -2},
        {"status after trigger", false,
         [](ExchangeRequest& r) {
             // A bad status kind together with a bad trigger index gives -7, so the trigger is
             // tested before the status.
             r.status.kind = kInput;
             r.trigger.index = 10000;
         },
         -7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case starts from a request that passes, so the result comes only from its change.
        ExchangeRequest request = c.write ? GoodWrite() : GoodRead();
        c.change(request);
        EXPECT_EQ(
            c.write ? corvane::CheckWriteRequest(request) : corvane::CheckReadRequest(request),
            c.result);
    }
}

// A text that fails to parse gives an empty request with function -1. A text that parses but fails
// the read or write check keeps its fields, with only the function set to -1. Counts and addresses
// keep their low 16 or 32 bits: 65536 becomes 0, and 4294967297 becomes 1.
TEST(CorvaneRequestText, LoadOfAStoredValue) {
    struct Case {
        const char* what;
        bool write;
        const char* text;
        std::vector<int64_t> fields;  // after the load
    };
    // The trigger kind stored as 65535 loads as -1, which is kNone.
    const std::vector<int64_t> example{10, 0, 5, 10, 100, 5, 100, -1, 0, 5, 200};
    // The empty request has function 0 and every kind -1.
    const std::vector<int64_t> empty{0, 0, 0, 0, 0, -1, 0, -1, 0, -1, 0};
    const Case cases[] = {
        {"the example, read", false, kExample, example},
        {"the example, write: writedword", true, kExample, example},
        {"empty text: empty request", false, "", empty},
        {"a space after the first comma",
         false,
         "10, 0,5,10,100,5,100,65535,0,5,200",
         {-1, 0, 0, 0, 0, -1, 0, -1, 0, -1, 0}},
        {"ten fields",
         false,
         "10,0,5,10,100,5,100,65535,0,5",
         {-1, 0, 5, 10, 100, 5, 100, -1, 0, 5, 0}},
        {"twelve fields", false, "10,0,5,10,100,5,100,65535,0,5,200,7", example},
        {"text after the eleventh field", false, "10,0,5,10,100,5,100,65535,0,5,200x", example},
        {"count 65536 keeps 0",
         false,
         "10,0,5,65536,100,5,100,65535,0,5,200",
         {10, 0, 5, 0, 100, 5, 100, -1, 0, 5, 200}},
        {"address keeps 32 bits",
         false,
         "10,0,5,10,4294967297,5,100,65535,0,5,200",
         {10, 0, 5, 10, 1, 5, 100, -1, 0, 5, 200}},
        {"many digits", false, "00000000000000000010,0,5,10,100,5,100,65535,0,5,200", example},
        {"data index 10000",
         false,
         "10,0,5,10,100,5,10000,65535,0,5,200",
         {-1, 0, 5, 10, 100, 5, 10000, -1, 0, 5, 200}},
        {"read channel 31, equipment 255",
         false,
         "10,31,255,10,100,5,100,65535,0,5,200",
         {10, 31, 255, 10, 100, 5, 100, -1, 0, 5, 200}},
        {"write channel 31",
         true,
         "10,31,255,10,100,5,100,65535,0,5,200",
         {-1, 31, 255, 10, 100, 5, 100, -1, 0, 5, 200}},
        {"write channel 7, equipment 99",
         true,
         "10,7,99,10,100,5,100,65535,0,5,200",
         {-1, 7, 99, 10, 100, 5, 100, -1, 0, 5, 200}},
        {"no data, index 10000",
         false,
         "10,0,5,10,100,65535,10000,65535,0,5,200",
         {-1, 0, 5, 10, 100, -1, 10000, -1, 0, 5, 200}},
        {"read function 17",
         false,
         "17,0,5,10,100,5,100,65535,0,5,200",
         {-1, 0, 5, 10, 100, 5, 100, -1, 0, 5, 200}},
        {"function 65535",
         false,
         "65535,0,5,10,100,5,100,65535,0,5,200",
         {-1, 0, 5, 10, 100, 5, 100, -1, 0, 5, 200}},
        {"a sign",
         false,
         "+10,0,5,10,100,5,100,65535,0,5,200",
         {-1, 0, 0, 0, 0, -1, 0, -1, 0, -1, 0}},
        {"an empty field",
         false,
         "10,,5,10,100,5,100,65535,0,5,200",
         {-1, 0, 0, 0, 0, -1, 0, -1, 0, -1, 0}},
        {"two commas", false, "10,0,,5", {-1, 0, 0, 0, 0, -1, 0, -1, 0, -1, 0}},
        {"not a number", false, "abc", {-1, 0, 0, 0, 0, -1, 0, -1, 0, -1, 0}},
        {"stops in the middle", false, "10,3,7x", {-1, 3, 7, 0, 0, -1, 0, -1, 0, -1, 0}},
    };
    // In the last row, "10,3,7x" keeps channel 3 and equipment 7, which were parsed before the
    // stop. All later fields come from the empty request.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ExchangeRequest request{};
        // Filled first so that any field the load failed to write would show as 0x5A bytes instead
        // of matching by chance.
        std::memset(&request, 0x5A, sizeof request);  // whatever the row held before
        if (c.write) {
            corvane::LoadWriteRequest(c.text, request);
        } else {
            corvane::LoadReadRequest(c.text, request);
        }
        // A write text is checked against the write table, so code 10, writedword, is valid there.
        // Channel 31 is over the write limit of 7 and gives -1.
        EXPECT_EQ(Fields(request), c.fields);
    }
}

TEST(CorvaneRequestText, StoredForm) {
    char text[corvane::kRequestTextSize];
    ExchangeRequest request = corvane::kEmptyRequest;
    // Parsing and formatting the example gives back the same text, so one stored text maps to one
    // request.
    ASSERT_TRUE(corvane::ParseRequestText(kExample, request));
    ASSERT_TRUE(corvane::FormatRequestText(request, text, sizeof text));
    EXPECT_STREQ(text, kExample);

    // The longest text fits its size exactly.
    request = {32767, 65535, 65535, 65535, 4294967295u, {-1, 65535}, {-1, 65535}, {-1, 65535}};
    // Every field at its widest, with each kind -1 printed as 65535. This text fills
    // kRequestTextSize exactly, including its terminator, so one byte less makes the format fail.
    ASSERT_TRUE(corvane::FormatRequestText(request, text, sizeof text));
    EXPECT_STREQ(text, "32767,65535,65535,65535,4294967295,65535,65535,65535,65535,65535,65535");
    EXPECT_FALSE(corvane::FormatRequestText(request, text, sizeof text - 1));

    // Empty and invalid requests have no text.
    for (int16_t function : {int16_t{0}, int16_t{-1}, int16_t{-300}}) {
        // Function 0 (empty) and every negative function have no stored form: the format returns
        // false and leaves an empty string.
        request.function = function;
        EXPECT_FALSE(corvane::FormatRequestText(request, text, sizeof text));
        EXPECT_STREQ(text, "");
    }
}

// --- The two tables in the parameter file, through the description ---

// The keys of a parameter file in the order they stand, with their values.
std::vector<std::pair<std::string, std::string>> EntriesOf(const std::string& text) {
    // Each line is split at its first '=', and a trailing '\r' is dropped. Lines without '=', such
    // as the section header, are skipped.
    std::vector<std::pair<std::string, std::string>> entries;
    size_t at = 0;
    while (at < text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t equals = line.find('=');
        if (equals != std::string::npos) {
            entries.emplace_back(line.substr(0, equals), line.substr(equals + 1));
        }
        // When the last line has no newline, end is text.size(), and this step ends the loop.
        at = end + 1;
    }
    return entries;
}

// The members are built in the order they are declared: the folder, then the path inside it, then
// the file opened on that path. Reordering them would open a path not yet set.
class CorvaneTables : public ::testing::Test {
protected:
    testsupport::TempDir dir_{"corvane_tables"};
    std::string path_ = dir_.File("params.ini");
    framework::ParameterFile file_{path_.c_str()};
    const framework::SettingsTable& table_ = corvane::Settings();
};

// Rows 5 and 6 (empty and invalid) and write row 127 (zeroed) lose their keys. The key of instance
// 4 stays where it was. The rows that remain are added after it, reads before writes.
TEST_F(CorvaneTables, SaveWritesConfiguredRowsAndRemovesTheOthers) {
    // Keys that a save must remove, and a key of another instance it keeps.
    testsupport::WriteText(path_,
                           "[halbrun_drvio]\r\n"
                           "corvane_pc32_read_3_5=10,0,5,10,100,5,100,65535,0,5,200\r\n"
                           "corvane_pc32_read_3_6=10,0,5,10,100,5,100,65535,0,5,200\r\n"
                           "corvane_pc32_write_3_127=7,0,0,1,0,5,0,65535,0,65535,0\r\n"
                           "corvane_pc32_read_4_0=1,0,0,1,0,0,0,65535,0,65535,0\r\n");
    // The zeroed buffer leaves every row with function 0, so each row not set below counts as
    // empty and is not saved.
    RecordBuffer record;
    record.Record().readRequests[0] = GoodRead();
    record.Record().readRequests[5] = corvane::kEmptyRequest;
    record.Record().readRequests[6] = GoodRead();
    // An invalid row is removed from the file just as an empty one is.
    record.Record().readRequests[6].function = corvane::kInvalidFunction;
    record.Record().readRequests[127] = {16, 2, 3, 16, 0, {kNone, 0}, {kNone, 0}, {kNone, 0}};
    record.Record().writeRequests[0] = GoodWrite();
    // The instance number 3 becomes the middle part of each key.
    framework::SaveSettings(table_, &record.Record(), 3, file_);

    EXPECT_EQ(EntriesOf(testsupport::ReadText(path_)),
              (std::vector<std::pair<std::string, std::string>>{
                  {"corvane_pc32_read_4_0", "1,0,0,1,0,0,0,65535,0,65535,0"},
                  {"corvane_pc32_read_3_0", "10,31,255,10,100,5,100,65535,0,5,9999"},
                  {"corvane_pc32_read_3_127", "16,2,3,16,0,65535,0,65535,0,65535,0"},
                  {"corvane_pc32_write_3_0", "7,7,98,4,0,1,9999,1,3,65535,0"},
              }));
}

TEST_F(CorvaneTables, KeysAreReadThenWriteRowByRow) {
    RecordBuffer record;
    for (size_t i = 0; i < corvane::kRequestsPerTable; ++i) {
        record.Record().readRequests[i] = GoodRead();
        record.Record().writeRequests[i] = GoodWrite();
    }
    // An instance number above the signed 32-bit range is spelled in full in each key, so it is
    // handled as unsigned.
    framework::SaveSettings(table_, &record.Record(), 4000000000u, file_);
    const auto entries = EntriesOf(testsupport::ReadText(path_));
    // 256 keys: the 128 read rows come first, then the 128 write rows, each group in row order.
    ASSERT_EQ(entries.size(), 256u);
    for (size_t i = 0; i < 128; ++i) {
        EXPECT_EQ(entries[i].first, "corvane_pc32_read_4000000000_" + std::to_string(i));
        EXPECT_EQ(entries[128 + i].first, "corvane_pc32_write_4000000000_" + std::to_string(i));
    }
}

// Every row of both tables different, saved and loaded back: every field
// comes back, and what is not stored (ready) is not touched.
TEST_F(CorvaneTables, RoundTripKeepsEveryField) {
    RecordBuffer saved;
    // A fixed seed makes every run save the same tables. The shift drops the low bits of the
    // linear congruential step, which vary the least.
    uint32_t seed = 12345;
    auto next = [&seed](uint32_t bound) {
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % bound;
    };
    // Each kind list holds only the kinds the checks accept, so every saved row is valid and must
    // come back unchanged.
    const int16_t readKinds[] = {kNone, kInput, kWord};
    const int16_t writeKinds[] = {kNone, kOutput, kWord};
    const int16_t triggerKinds[] = {kNone, kOutput, kWord};
    const int16_t statusKinds[] = {kNone, kWord};
    for (size_t i = 0; i < corvane::kRequestsPerTable; ++i) {
        ExchangeRequest& r = saved.Record().readRequests[i];
        // The values of a braced list are evaluated left to right, so the calls to next happen in
        // a fixed order. The address takes the whole current seed, which tests all 32 bits.
        r = {static_cast<int16_t>(1 + next(16)),
             static_cast<uint16_t>(next(32)),
             static_cast<uint16_t>(next(256)),
             static_cast<uint16_t>(next(65536)),
             seed,
             {readKinds[next(3)], static_cast<uint16_t>(next(10000))},
             {triggerKinds[next(3)], static_cast<uint16_t>(next(10000))},
             {statusKinds[next(2)], static_cast<uint16_t>(next(10000))}};
        ExchangeRequest& w = saved.Record().writeRequests[i];
        // Write limits: codes 1 to 12, channels 0 to 7, equipment 0 to 98. The address ~seed
        // differs from the read row's address.
        w = {static_cast<int16_t>(1 + next(12)),
             static_cast<uint16_t>(next(8)),
             static_cast<uint16_t>(next(99)),
             static_cast<uint16_t>(next(65536)),
             ~seed,
             {writeKinds[next(3)], static_cast<uint16_t>(next(10000))},
             {triggerKinds[next(3)], static_cast<uint16_t>(next(10000))},
             {statusKinds[next(2)], static_cast<uint16_t>(next(10000))}};
    }
    // An empty row saves no key. It must still load back as kEmptyRequest even though its bytes
    // start as 0x77.
    saved.Record().writeRequests[9] = corvane::kEmptyRequest;
    framework::SaveSettings(table_, &saved.Record(), 2, file_);

    RecordBuffer loaded;
    // Every byte starts as 0x77, so any field the load does not write keeps that pattern.
    std::memset(loaded.bytes, 0x77, sizeof loaded.bytes);
    // LoadSettings returns 0 here, with every row valid.
    ASSERT_EQ(framework::LoadSettings(table_, &loaded.Record(), 2, file_), 0);
    for (size_t i = 0; i < corvane::kRequestsPerTable; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(Fields(loaded.Record().readRequests[i]), Fields(saved.Record().readRequests[i]));
        EXPECT_EQ(Fields(loaded.Record().writeRequests[i]),
                  Fields(saved.Record().writeRequests[i]));
    }
    // The ready field is not part of the settings, so loading leaves its 0x77 bytes as they were.
    EXPECT_EQ(+loaded.Record().ready, 0x77777777u);

    // What a program that loads records of its own clears them with.
    for (const framework::SettingGroup& group : table_.groups) group.rows->clear(&loaded.Record());
    // Each group's clear sets both the first read row and the last write row to kEmptyRequest.
    EXPECT_EQ(Fields(loaded.Record().readRequests[0]), Fields(corvane::kEmptyRequest));
    EXPECT_EQ(Fields(loaded.Record().writeRequests[127]), Fields(corvane::kEmptyRequest));
}

// Row 1 has a space in it, row 3 holds "NU", and write row 1 has channel 31, which is over the
// write limit. Each of these loads with function -1. The empty value of row 2 gives function 0,
// and row 4, which has no key, loads as kEmptyRequest.
TEST_F(CorvaneTables, LoadMarksBadRowsAndTheNextSaveRemovesThem) {
    testsupport::WriteText(path_,
                           "[halbrun_drvio]\r\n"
                           "corvane_pc32_read_1_0=10,0,5,10,100,5,100,65535,0,5,200\r\n"
                           "corvane_pc32_read_1_1=10, 0,5,10,100,5,100,65535,0,5,200\r\n"
                           "corvane_pc32_read_1_2=\r\n"
                           "corvane_pc32_read_1_3=NU\r\n"
                           "corvane_pc32_write_1_0=10,0,5,10,100,5,100,65535,0,5,200\r\n"
                           "corvane_pc32_write_1_1=10,31,5,10,100,5,100,65535,0,5,200\r\n");
    RecordBuffer record;
    ASSERT_EQ(framework::LoadSettings(table_, &record.Record(), 1, file_), 0);
    const corvane::CorvaneInstance& r = record.Record();
    EXPECT_EQ(+r.readRequests[0].function, 10);
    EXPECT_EQ(+r.readRequests[1].function, -1);
    EXPECT_EQ(+r.readRequests[2].function, 0);
    EXPECT_EQ(+r.readRequests[3].function, -1);
    EXPECT_EQ(Fields(r.readRequests[4]), Fields(corvane::kEmptyRequest));
    EXPECT_EQ(+r.writeRequests[0].function, 10);
    EXPECT_EQ(+r.writeRequests[1].function, -1);

    // The next save writes only the two valid rows. Every key for an empty or invalid row is
    // removed.
    framework::SaveSettings(table_, &record.Record(), 1, file_);
    EXPECT_EQ(EntriesOf(testsupport::ReadText(path_)),
              (std::vector<std::pair<std::string, std::string>>{
                  {"corvane_pc32_read_1_0", kExample},
                  {"corvane_pc32_write_1_0", kExample},
              }));
}

}  // namespace
