// tavrin's three lists and the instance settings in the parameter file:
// list operations, the create/load/save/close handlers, and what a damaged
// parameter file does.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <new>
#include <string>
#include <vector>

#include "entry_lists.h"
#include "exchange_guard.h"
#include "framework/driver.h"
#include "framework/parameter_store.h"
#include "instance_settings.h"
#include "platform/profile.h"
#include "tavrin_instance.h"

// Allocation failures on demand: the nothrow allocations of the lists fail
// when the countdown reaches zero (once).
namespace {
// The countdown counts nothrow allocations that still succeed. A value of N above zero lets N
// allocations through and fails the next one. The failing call puts the value back to -1. For
// example, 1 lets the first allocation succeed, fails the second, and every later one succeeds
// again.
int nothrowFailCountdown = -1;  // -1: never fail
}  // namespace

// This replaces the global nothrow operator new for the whole test binary, so only nothrow
// allocations are counted; plain new is left alone. The work goes to the throwing form, and
// bad_alloc becomes nullptr as the nothrow contract requires.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    if (nothrowFailCountdown == 0) {
        // The reset comes before the return, so one armed countdown fails exactly one allocation.
        nothrowFailCountdown = -1;
        return nullptr;
    }
    // Only positive values count down, so -1 stays "never fail" for good.
    if (nothrowFailCountdown > 0) --nothrowFailCountdown;
    try {
        return ::operator new(size);
    } catch (...) {
        return nullptr;
    }
}

namespace {

namespace fs = std::filesystem;
using tavrin::FrameEntry;
using tavrin::RequestEntry;
using tavrin::TavrinInstance;

// This is the host word given to DriverEntry and stored in every RecordBuffer. Every parameter key
// these tests write or read ends in _3 to match it.
constexpr uint32_t kHostWord = 3;

// A zeroed record as the framework hands it to a create handler. Its fields
// are unaligned (the record is packed): checks take them by value (+field),
// never by reference.
struct RecordBuffer {
    // The alignment lets the bytes be reinterpreted as a driver instance. The zero fill starts
    // every list head null and every number at zero, which the load tests rely on when they check
    // fields a failed load never reached.
    alignas(8) unsigned char bytes[tavrin::kRecordSize] = {};
    // Load and save build their key names from hostWord, so this value is set before any handler
    // runs.
    RecordBuffer() { Record().hostWord = kHostWord; }
    framework::DriverInstance* Instance() {
        return reinterpret_cast<framework::DriverInstance*>(bytes);
    }
    TavrinInstance& Record() { return tavrin::Record(Instance()); }
};

class TavrinTables : public ::testing::Test {
protected:
    // Every test gets its own parameter file and COM folder, named after the test, so tests never
    // share keys.
    void SetUp() override {
#ifndef _WIN32
        // Instance creation walks COM1..COM9: natively they name files in an
        // empty folder, never the machine's serial devices.
        comDir_ = fs::temp_directory_path() / ("tavrin_tables_com_" + TestName());
        fs::create_directories(comDir_);
        // This variable points the driver's COM1..COM9 lookup at the empty folder.
        setenv("TERVOLAN_COM_DIR", comDir_.string().c_str(), 1);
#endif
        framework::LibraryLoaded(nullptr);
        file_ = (fs::temp_directory_path() / ("tavrin_tables_" + TestName() + ".ini")).string();
        // A file left by an earlier run is removed, so a test starts with every key absent.
        fs::remove(file_);
        SelectFile();
    }

    void TearDown() override {
        nothrowFailCountdown = -1;
        fs::remove(file_);
#ifndef _WIN32
        fs::remove_all(comDir_);
#endif
    }

    // Value-parameterized suite names contain '/', which would split the file name into folders.
    // For example, "Inst/Suite" and "Name" become "Inst_Suite_Name".
    static std::string TestName() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        std::string name = std::string(info->test_suite_name()) + "_" + info->name();
        for (char& c : name) {
            if (c == '/') c = '_';
        }
        return name;
    }

    // Makes the test's file the current parameter file (an unknown command
    // does nothing else).
    void SelectFile() { Call(7); }

    // The file name goes with every call, and it is how the driver learns which parameter file is
    // current. context_ and slot_ stay the same across calls in one test.
    int32_t Call(uint32_t command) {
        return DriverEntry(kHostWord, command, &context_, &slot_, file_.c_str());
    }

    // The file is truncated each time and always starts with the section header, in CRLF lines
    // like the keys that follow.
    void WriteFile(const std::string& body) {
        std::ofstream out(file_, std::ios::binary);
        out << "[halbrun_drvio]\r\n" << body;
    }

    // Key returns "(absent)" for a missing key, which the save tests compare against to prove a
    // key was not written.
    std::string Key(const char* key) {
        // The 512 bytes hold the longest value checked, a 199-character frame text.
        char text[512];
        platform::ProfileReadString(framework::kParameterSection, key, "(absent)", text,
                                    sizeof text, file_.c_str());
        return text;
    }

    framework::HostContext context_{};
    framework::DriverSlot slot_{};
    std::string file_;
    fs::path comDir_;
};

// --- list operations --------------------------------------------------------

// A list of n requests whose slave numbers are 0..n-1, freed at the end.
struct RequestList {
    RequestEntry* head = nullptr;
    explicit RequestList(int n) {
        // AppendEntry returns the new last entry, so slave numbers run 0..n-1 in list order.
        for (int i = 0; i < n; ++i) tavrin::AppendEntry(head)->numescl = static_cast<uint8_t>(i);
    }
    // Removing position 0 frees the head each time, until the list is empty.
    ~RequestList() {
        while (head != nullptr) tavrin::RemoveEntryAt(head, 0);
    }
    // Slave numbers walking forward, checking every backward link on the way.
    std::vector<int> Slaves() const {
        std::vector<int> slaves;
        const RequestEntry* previous = nullptr;
        for (const RequestEntry* e = head; e != nullptr; previous = e, e = e->next) {
            // Each entry's previous must be the entry walked just before it, and null for the
            // head.
            EXPECT_EQ(e->previous, previous);
            slaves.push_back(e->numescl);
        }
        return slaves;
    }
};

// Positions are clamped, not rejected. A negative position removes the head, like 0. Any position
// at or beyond the last entry removes the last. For example, with 0..3, position 2 leaves {0,1,3},
// while 3 and 99 both leave {0,1,2}.
TEST(TavrinLists, DeleteAtFollowsTheHeadAndLastRules) {
    const struct {
        int32_t position;
        std::vector<int> left;
    } cases[] = {
        {-5, {1, 2, 3}}, {0, {1, 2, 3}}, {2, {0, 1, 3}}, {3, {0, 1, 2}}, {99, {0, 1, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.position);
        RequestList list(4);
        tavrin::RemoveEntryAt(list.head, c.position);
        EXPECT_EQ(list.Slaves(), c.left);
        EXPECT_EQ(tavrin::CountEntries(list.head), 3);
    }
    // Removing from an empty list does nothing and leaves the head null.
    RequestEntry* empty = nullptr;
    tavrin::RemoveEntryAt(empty, 0);
    EXPECT_EQ(empty, nullptr);
    RequestList single(1);
    // In a one-entry list, position 5 clamps to the last entry, which is the head, so the list
    // ends up empty.
    tavrin::RemoveEntryAt(single.head, 5);
    EXPECT_EQ(single.head, nullptr);
}

TEST(TavrinLists, EntryAtAndCount) {
    RequestList list(3);
    EXPECT_EQ(tavrin::CountEntries(list.head), 3);
    // EntryAt clamps a negative index to the head. Unlike RemoveEntryAt, it returns null for an
    // index past the end (3 in a list of 3).
    EXPECT_EQ(tavrin::EntryAt(list.head, -1), list.head);
    EXPECT_EQ(tavrin::EntryAt(list.head, 2)->numescl, 2);
    EXPECT_EQ(tavrin::EntryAt(list.head, 3), nullptr);
    EXPECT_EQ(tavrin::EntryAt(static_cast<FrameEntry*>(nullptr), 0), nullptr);
    EXPECT_EQ(tavrin::CountEntries(static_cast<FrameEntry*>(nullptr)), 0);
}

TEST(TavrinLists, AppendGivesZeroFilledEntriesAndSurvivesExhaustion) {
    FrameEntry* head = nullptr;
    // Dirty an allocation and free it, so that the next one likely reuses it.
    FrameEntry* dirty = tavrin::AppendEntry(head);
    // The memset fills every byte, padding included, with a non-zero pattern. An allocator that
    // hands the memory back unchanged would then fail the zero comparison below.
    std::memset(static_cast<void*>(dirty), 0xA5, sizeof *dirty);
    // The links are cleared again so the removal below does not follow the pattern as pointers.
    dirty->previous = dirty->next = nullptr;
    tavrin::RemoveEntryAt(head, 0);
    ASSERT_EQ(head, nullptr);

    FrameEntry* first = tavrin::AppendEntry(head);
    const FrameEntry zero{};
    // The bytewise comparison with a value-initialized entry shows AppendEntry zero-fills the
    // entry itself, beyond what a fresh allocation might give.
    EXPECT_EQ(std::memcmp(first, &zero, sizeof zero), 0);

    // At 0 the very next nothrow allocation fails. The failed append must return null and leave
    // the existing entry as the only one, with its next link still null.
    nothrowFailCountdown = 0;
    EXPECT_EQ(tavrin::AppendEntry(head), nullptr);
    EXPECT_EQ(tavrin::CountEntries(head), 1);
    EXPECT_EQ(head->next, nullptr);
    tavrin::RemoveEntryAt(head, 0);
}

// --- create and close -------------------------------------------------------

TEST_F(TavrinTables, NewInstanceHasDefaultsAndOneEmptyEntryPerList) {
    ASSERT_EQ(Call(framework::CreateDefault), 0);
    // InstanceAt(0) is the instance CreateDefault has just made.
    TavrinInstance& r = tavrin::Record(framework::InstanceAt(0));
    EXPECT_EQ(+r.port, -1);  // no COM port can be opened here
    EXPECT_EQ(+r.speed, 9600);
    EXPECT_EQ(+r.parity, 'N');
    EXPECT_EQ(+r.format, 8);
    EXPECT_EQ(+r.stop, 1);
    EXPECT_EQ(+r.errorWord, 0);
    // A default instance starts with exactly one zero-filled entry in each list. This differs from
    // a load with absent counts, which leaves the lists empty.
    ASSERT_EQ(tavrin::CountEntries(r.requests), 1);
    ASSERT_EQ(tavrin::CountEntries(r.watchdogs), 1);
    ASSERT_EQ(tavrin::CountEntries(r.initFrames), 1);
    const RequestEntry zeroRequest{};
    const FrameEntry zeroFrame{};
    EXPECT_EQ(std::memcmp(r.requests, &zeroRequest, sizeof zeroRequest), 0);
    EXPECT_EQ(std::memcmp(r.watchdogs, &zeroFrame, sizeof zeroFrame), 0);
    EXPECT_EQ(std::memcmp(r.initFrames, &zeroFrame, sizeof zeroFrame), 0);

    EXPECT_EQ(Call(framework::Close), 0);
    // After Close, no instance is left live.
    EXPECT_EQ(framework::LiveCount(), 0u);
}

TEST_F(TavrinTables, CreateUndoesItsEntriesWhenMemoryRunsOut) {
    // Each list needs one allocation, so failing 0, 1 and 2 makes the first, second and third
    // allocation fail in turn. In each case create returns -1 and frees whatever lists it had
    // already built, leaving all three heads null.
    for (int failing = 0; failing < 3; ++failing) {
        SCOPED_TRACE(failing);
        RecordBuffer buffer;
        nothrowFailCountdown = failing;
        EXPECT_EQ(tavrin::CreateDefaultInstance(buffer.Instance()), -1);
        EXPECT_EQ(+buffer.Record().requests, nullptr);
        EXPECT_EQ(+buffer.Record().watchdogs, nullptr);
        EXPECT_EQ(+buffer.Record().initFrames, nullptr);
    }
    // The countdown is cleared in case a failing value was never reached, so the create below
    // succeeds.
    nothrowFailCountdown = -1;
    EXPECT_EQ(Call(framework::CreateDefault), 0);  // a failed create is not counted
    // The three failed direct creates left nothing counted, so only this create is live.
    EXPECT_EQ(framework::LiveCount(), 1u);
    Call(framework::Close);
}

TEST_F(TavrinTables, CloseFreesEveryEntryOnceNoStepRuns) {
    RecordBuffer buffer;
    TavrinInstance& r = buffer.Record();
    // The counts give 4 requests, 2 watchdog frames and 3 init frames, 9 entries in all.
    WriteFile(
        "tavrin_pc32_parity_3=N\r\ntavrin_pc32_nbrequete_3=4\r\ntavrin_pc32_nbwd_3=2\r\n"
        "tavrin_pc32_nbamorce_3=3\r\n");
    ASSERT_EQ(tavrin::LoadInstance(buffer.Instance()), 0);
    ASSERT_EQ(tavrin::CountEntries(r.requests) + tavrin::CountEntries(r.watchdogs) +
                  tavrin::CountEntries(r.initFrames),
              9);

    // A close reached while a step runs empties the lists at once (the
    // entries are freed when the step ends).
    ASSERT_TRUE(tavrin::BeginStep());
    // Close returns 0 even while a step runs, and the heads are null at once.
    EXPECT_EQ(tavrin::CloseInstance(buffer.Instance()), 0);
    EXPECT_EQ(+r.requests, nullptr);
    // Ending the step frees the entries, and the heads stay null after it.
    tavrin::EndStep();
    EXPECT_EQ(+r.requests, nullptr);
    EXPECT_EQ(+r.watchdogs, nullptr);
    EXPECT_EQ(+r.initFrames, nullptr);
    EXPECT_EQ(+r.speed, 9600);  // the other fields stay
}

// --- load -------------------------------------------------------------------

TEST_F(TavrinTables, ParityKeyAloneLoadsTheDefaults) {
    // Only the parity key is present. The stored 'e' loads as 'E', and every other field gets its
    // load default. The list counts are absent, so every list stays empty.
    WriteFile("tavrin_pc32_parity_3=e\r\n");
    ASSERT_EQ(Call(framework::CreateAndLoad), 0);
    TavrinInstance& r = tavrin::Record(framework::InstanceAt(0));
    EXPECT_EQ(+r.port, 65535);
    EXPECT_EQ(+r.speed, 9600);
    EXPECT_EQ(+r.parity, 'E');
    EXPECT_EQ(+r.format, 8);
    EXPECT_EQ(+r.stop, 1);
    EXPECT_EQ(+r.errorWord, 1);
    EXPECT_EQ(+r.requests, nullptr);
    EXPECT_EQ(+r.watchdogs, nullptr);
    EXPECT_EQ(+r.initFrames, nullptr);
    Call(framework::Close);
}

TEST_F(TavrinTables, ParityTextGivesOneOfThreeLetters) {
    const struct {
        const char* stored;
        char parity;
    } cases[] = {{"e", 'E'}, {"E", 'E'}, {"odd", 'O'},  {"o", 'O'}, {"x", 'N'},
                 {"n", 'N'}, {"", 'N'},  {"\"\"", 'N'}, {"nu", 'N'}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        WriteFile(std::string("tavrin_pc32_parity_3=") + c.stored + "\r\n");
        RecordBuffer buffer;
        ASSERT_EQ(tavrin::LoadInstance(buffer.Instance()), 0);
        EXPECT_EQ(+buffer.Record().parity, c.parity);
    }
}

TEST_F(TavrinTables, AbsentParityStopsTheLoadAfterPortAndSpeed) {
    // A missing parity key and the absence marker "NU" behave the same way.
    for (const char* parityLine : {"", "tavrin_pc32_parity_3=NU\r\n"}) {
        SCOPED_TRACE(parityLine);
        WriteFile(std::string("tavrin_pc32_port_3=4\r\ntavrin_pc32_speed_3=19200\r\n") +
                  parityLine +
                  "tavrin_pc32_format_3=7\r\nhalbrun_word_3=20\r\ntavrin_pc32_nbrequete_3=2\r\n"
                  "tavrin_pc32_nbwd_3=1\r\n");
        RecordBuffer buffer;
        // The load fails and returns -1.
        EXPECT_EQ(tavrin::LoadInstance(buffer.Instance()), -1);
        const TavrinInstance& r = buffer.Record();
        // Port and speed come before parity, so they are loaded. Format, error word and the lists
        // stay at the buffer's zeros, even though the file holds them.
        EXPECT_EQ(+r.port, 4);
        EXPECT_EQ(+r.speed, 19200);
        EXPECT_EQ(+r.parity, 0);
        EXPECT_EQ(+r.format, 0);
        EXPECT_EQ(+r.errorWord, 0);
        EXPECT_EQ(+r.requests, nullptr);
        EXPECT_EQ(+r.watchdogs, nullptr);
    }
    // With the last case still in the file, CreateAndLoad fails too and leaves no live instance.
    EXPECT_EQ(Call(framework::CreateAndLoad), -1);
    EXPECT_EQ(framework::LiveCount(), 0u);
}

// Values outside their fields keep their low bits; missing frame texts read
// as the absence marker; texts longer than the field are cut.
TEST_F(TavrinTables, LoadNarrowsValuesAndBoundsTexts) {
    const std::string longText(300, 'A');
    WriteFile(
        "tavrin_pc32_parity_3=N\r\nhalbrun_word_3=70000\r\n"
        "tavrin_pc32_nbrequete_3=1\r\ntavrin_pc32_numescl_3_0=300\r\n"
        "tavrin_pc32_numfonc_3_0=259\r\ntavrin_pc32_varexe_3_0=12abc\r\n"
        "tavrin_pc32_periode_3_0=-5\r\ntavrin_pc32_timeout_3_0=junk\r\n"
        "tavrin_pc32_nbwd_3=2\r\ntavrin_pc32_wdescl_3_0=7\r\n"
        "tavrin_pc32_wdtrame_3_1=" +
        longText +
        "\r\n"
        "tavrin_pc32_nbamorce_3=1\r\ntavrin_pc32_amorceescl_3_0=-1\r\n"
        "tavrin_pc32_amorcetrame_3_0=0A0B\r\n");
    RecordBuffer buffer;
    ASSERT_EQ(tavrin::LoadInstance(buffer.Instance()), 0);
    const TavrinInstance& r = buffer.Record();
    // 70000 keeps its low 16 bits: 70000 - 65536 = 4464.
    EXPECT_EQ(+r.errorWord, 70000 - 65536);
    ASSERT_EQ(tavrin::CountEntries(r.requests), 1);
    // 300 in an 8-bit field gives 300 - 256 = 44, and 259 below gives 3.
    EXPECT_EQ(r.requests->numescl, 44);
    EXPECT_EQ(r.requests->numfonc, 3);
    // Only the leading digits of "12abc" count. Text with no leading digits, like "junk" for
    // timeout, reads as 0.
    EXPECT_EQ(r.requests->varexe, 12);
    EXPECT_EQ(r.requests->periode, -5);
    EXPECT_EQ(r.requests->timeout, 0);
    // lastSent is never loaded, so it stays zero.
    EXPECT_EQ(r.requests->lastSent, 0u);

    ASSERT_EQ(tavrin::CountEntries(r.watchdogs), 2);
    EXPECT_EQ(r.watchdogs->escl, 7);
    // No wdtrame key is written for entry 0, so its text reads as the absence marker.
    EXPECT_STREQ(r.watchdogs->trame, "NU");
    // The 300-character text is cut to 199 characters, leaving room in the field for the
    // terminator.
    EXPECT_EQ(std::string(r.watchdogs->next->trame), longText.substr(0, 199));

    ASSERT_EQ(tavrin::CountEntries(r.initFrames), 1);
    // -1 narrowed to 8 bits gives 255. The init frame's periode key is absent, so periode reads 0.
    EXPECT_EQ(r.initFrames->escl, 255);
    EXPECT_EQ(r.initFrames->periode, 0);
    EXPECT_STREQ(r.initFrames->trame, "0A0B");
    tavrin::CloseInstance(buffer.Instance());
}

// Each list once cut to the bound and once read as empty.
TEST_F(TavrinTables, DamagedCountsAreBounded) {
    // Counts above kMax are cut to kMax, and negative counts give an empty list. 2147483647,
    // 2000000 and 1001 are all above the bound. -1, -3 and INT32_MIN read as 0.
    constexpr int32_t kMax = tavrin::kMaxLoadedEntries;
    const struct {
        const char* requests;
        const char* watchdogs;
        const char* initFrames;
        int32_t loaded[3];
    } cases[] = {
        {"2147483647", "-3", "1001", {kMax, 0, kMax}},
        {"-1", "2000000", "-2147483648", {0, kMax, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.requests);
        WriteFile(std::string("tavrin_pc32_parity_3=N\r\ntavrin_pc32_nbrequete_3=") + c.requests +
                  "\r\ntavrin_pc32_nbwd_3=" + c.watchdogs +
                  "\r\ntavrin_pc32_nbamorce_3=" + c.initFrames + "\r\n");
        RecordBuffer buffer;
        ASSERT_EQ(tavrin::LoadInstance(buffer.Instance()), 0);
        const TavrinInstance& r = buffer.Record();
        EXPECT_EQ(tavrin::CountEntries(r.requests), c.loaded[0]);
        EXPECT_EQ(tavrin::CountEntries(r.watchdogs), c.loaded[1]);
        EXPECT_EQ(tavrin::CountEntries(r.initFrames), c.loaded[2]);
        tavrin::CloseInstance(buffer.Instance());
        // Close leaves every head null, including after a list loaded at the bound.
        EXPECT_EQ(+r.requests, nullptr);
    }
}

TEST_F(TavrinTables, LoadSkipsAnEntryItCannotAllocate) {
    WriteFile(
        "tavrin_pc32_parity_3=N\r\ntavrin_pc32_nbrequete_3=3\r\n"
        "tavrin_pc32_numescl_3_0=10\r\ntavrin_pc32_numescl_3_1=11\r\n"
        "tavrin_pc32_numescl_3_2=12\r\n");
    RecordBuffer buffer;
    nothrowFailCountdown = 1;  // the second request
    ASSERT_EQ(tavrin::LoadInstance(buffer.Instance()), 0);
    const TavrinInstance& r = buffer.Record();
    // The failed request is skipped, not retried, so the list holds the first and third entries in
    // file order: 10, then 12.
    ASSERT_EQ(tavrin::CountEntries(r.requests), 2);
    EXPECT_EQ(r.requests->numescl, 10);
    EXPECT_EQ(r.requests->next->numescl, 12);
    tavrin::CloseInstance(buffer.Instance());
}

// --- save -------------------------------------------------------------------

void FillForRoundTrip(TavrinInstance& r) {
    // The values test the limits of each field: 65000 and varescl 40000+ exceed int16, slave
    // numbers 200..202 exceed int8, and varexe and periode include negatives. Frame texts are
    // "0001" or "00020004" followed by i in two hex digits. For example, watchdog 1 is "000101"
    // and init frame 1 is "0002000401".
    r.port = 4;
    r.speed = 38400;
    r.parity = 'o';  // as the port page stores it
    r.format = 7;
    r.stop = 2;
    r.errorWord = 65000;
    for (int i = 0; i < 3; ++i) {
        RequestEntry* e = tavrin::AppendRequest(r);
        e->numescl = static_cast<uint8_t>(200 + i);
        e->numfonc = static_cast<uint8_t>(i == 2 ? 16 : 3 + i);
        e->varexe = 100 * i - 7;
        e->varescl = 40000 + i;
        e->nbvar = 10 + i;
        e->typevarexe = i == 0 ? 0 : 4;
        e->periode = -1000 * i;
        e->timeout = 250 + i;
    }
    for (int list = 0; list < 2; ++list) {
        for (int i = 0; i < 2; ++i) {
            FrameEntry* e = tavrin::AppendFrame(
                r, list == 0 ? tavrin::ListKind::Watchdogs : tavrin::ListKind::InitFrames);
            e->escl = static_cast<uint8_t>(17 + i + 10 * list);
            e->fonc = static_cast<uint8_t>(list == 0 ? 6 : 16);
            e->periode = list == 0 ? 500 * (i + 1) : 0;
            e->timeout = 100 + i;
            std::snprintf(e->trame, sizeof e->trame, "%s%02X", list == 0 ? "0001" : "00020004", i);
        }
    }
}

TEST_F(TavrinTables, SaveThenLoadGivesBackEveryField) {
    RecordBuffer saved;
    TavrinInstance& s = saved.Record();
    FillForRoundTrip(s);
    ASSERT_EQ(tavrin::SaveInstance(saved.Instance()), 0);

    // Formats in the file.
    EXPECT_EQ(Key("tavrin_pc32_parity_3"), "o");
    EXPECT_EQ(Key("halbrun_word_3"), "65000");
    // Request 2 has periode -1000 * 2 = -2000, which is written signed.
    EXPECT_EQ(Key("tavrin_pc32_periode_3_2"), "-2000");
    EXPECT_EQ(Key("tavrin_pc32_wdtrame_3_1"), "000101");
    EXPECT_EQ(Key("tavrin_pc32_nbamorce_3"), "2");

    RecordBuffer loaded;
    ASSERT_EQ(tavrin::LoadInstance(loaded.Instance()), 0);
    const TavrinInstance& l = loaded.Record();
    EXPECT_EQ(+l.port, +s.port);
    EXPECT_EQ(+l.speed, +s.speed);
    EXPECT_EQ(+l.parity, 'O');
    EXPECT_EQ(+l.format, +s.format);
    EXPECT_EQ(+l.stop, +s.stop);
    EXPECT_EQ(+l.errorWord, +s.errorWord);

    ASSERT_EQ(tavrin::CountEntries(l.requests), 3);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const RequestEntry& a = *tavrin::EntryAt(s.requests, i);
        const RequestEntry& b = *tavrin::EntryAt(l.requests, i);
        EXPECT_EQ(b.numescl, a.numescl);
        EXPECT_EQ(b.numfonc, a.numfonc);
        EXPECT_EQ(b.varexe, a.varexe);
        EXPECT_EQ(b.varescl, a.varescl);
        EXPECT_EQ(b.nbvar, a.nbvar);
        EXPECT_EQ(b.typevarexe, a.typevarexe);
        EXPECT_EQ(b.periode, a.periode);
        EXPECT_EQ(b.timeout, a.timeout);
        // lastSent is never saved, so a loaded request starts at 0.
        EXPECT_EQ(b.lastSent, 0u);
    }
    const struct {
        FrameEntry* savedHead;
        FrameEntry* loadedHead;
    } lists[] = {{s.watchdogs, l.watchdogs}, {s.initFrames, l.initFrames}};
    for (const auto& list : lists) {
        ASSERT_EQ(tavrin::CountEntries(list.loadedHead), 2);
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(i);
            const FrameEntry& a = *tavrin::EntryAt(list.savedHead, i);
            const FrameEntry& b = *tavrin::EntryAt(list.loadedHead, i);
            EXPECT_EQ(b.escl, a.escl);
            EXPECT_EQ(b.fonc, a.fonc);
            EXPECT_EQ(b.periode, a.periode);
            EXPECT_EQ(b.timeout, a.timeout);
            EXPECT_STREQ(b.trame, a.trame);
        }
    }
    tavrin::CloseInstance(saved.Instance());
    tavrin::CloseInstance(loaded.Instance());
}

TEST_F(TavrinTables, FewerRequestsSavedLeaveOldKeysIgnored) {
    RecordBuffer buffer;
    TavrinInstance& r = buffer.Record();
    FillForRoundTrip(r);
    tavrin::SaveInstance(buffer.Instance());
    tavrin::DeleteEntry(r, tavrin::ListKind::Requests, 99);  // the last one
    // Only the request keys are rewritten, with the count now 2.
    tavrin::SaveRequests(r);

    EXPECT_EQ(Key("tavrin_pc32_nbrequete_3"), "2");
    // The key of the removed entry 2 stays in the file. Load reads only as many entries as the
    // count, so it gets 2 requests back.
    EXPECT_EQ(Key("tavrin_pc32_numescl_3_2"), "202");
    RecordBuffer loaded;
    ASSERT_EQ(tavrin::LoadInstance(loaded.Instance()), 0);
    EXPECT_EQ(tavrin::CountEntries(loaded.Record().requests), 2);
    tavrin::CloseInstance(buffer.Instance());
    tavrin::CloseInstance(loaded.Instance());
}

TEST_F(TavrinTables, EachPartSavesOnlyItsOwnKeys) {
    RecordBuffer buffer;
    TavrinInstance& r = buffer.Record();
    FillForRoundTrip(r);
    // An edited frame text may fill its whole field without a terminator.
    std::memset(r.watchdogs->trame, 'F', sizeof r.watchdogs->trame);

    // The port part writes its own keys and returns true. The absent request count shows it wrote
    // nothing else.
    EXPECT_TRUE(tavrin::SavePortSettings(r));
    EXPECT_EQ(Key("tavrin_pc32_speed_3"), "38400");
    EXPECT_EQ(Key("tavrin_pc32_nbrequete_3"), "(absent)");
    EXPECT_TRUE(tavrin::SaveWatchdogs(r));
    // The unterminated 'F' field is saved as 199 characters, the same bound load applies.
    EXPECT_EQ(Key("tavrin_pc32_wdtrame_3_0"), std::string(199, 'F'));
    // Watchdog 1 has periode 500 * 2 = 1000.
    EXPECT_EQ(Key("tavrin_pc32_wdperiode_3_1"), "1000");
    EXPECT_EQ(Key("tavrin_pc32_nbrequete_3"), "(absent)");
    EXPECT_EQ(Key("tavrin_pc32_nbamorce_3"), "(absent)");
    EXPECT_TRUE(tavrin::SaveInitFrames(r));
    EXPECT_EQ(Key("tavrin_pc32_amorcetrame_3_1"), "0002000401");
    EXPECT_EQ(Key("tavrin_pc32_amorcetimeout_3_0"), "100");
    EXPECT_EQ(Key("tavrin_pc32_nbrequete_3"), "(absent)");
    EXPECT_TRUE(tavrin::SaveRequests(r));
    EXPECT_EQ(Key("tavrin_pc32_varescl_3_1"), "40001");
    // A part that cannot be written says so (a file cannot hold a folder).
    const std::string saved = file_;
    // The path now runs through a regular file, so no file can be created there. SelectFile makes
    // it the driver's current file.
    file_ += "/params.ini";
    SelectFile();
    EXPECT_FALSE(tavrin::SaveRequests(r));
    // The real file is put back so TearDown removes it and later calls use it.
    file_ = saved;
    SelectFile();
    tavrin::CloseInstance(buffer.Instance());
}

}  // namespace
