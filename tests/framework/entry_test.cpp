// DriverEntry and the instance table, through the recording test driver linked in-process.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "framework/driver.h"
#include "framework/parameter_store.h"
#include "test_host.h"
#include "testdrv.h"

namespace {

using framework::DriverSlot;

// The test expects each of these codes to be refused with -1. 0x10000 and 0xFFFFFFFF have low 16
// bits of 0 and 0xFFFF, so a code that is truncated before the check would not give -1.
constexpr uint32_t kInvalidCommands[] = {7, 8, 0x1234, 0xFFFA, 0x10000, 0xFFFFFFFF};

class EntryTest : public ::testing::Test {
protected:
    // LibraryLoaded empties the instance table and the live count, and clearing the hook makes
    // Configure run the default showSheet in every test.
    void SetUp() override {
        framework::LibraryLoaded(nullptr);
        testdrv::SetShowSheetHook(nullptr);
        ini_ = dir_.File("project.ini");
    }
    void TearDown() override { testdrv::SetShowSheetHook(nullptr); }

    // Every call passes the fixture's context and parameter path, which DriverEntry keeps as
    // current until the next call replaces them.
    int32_t Call(uint32_t number, uint32_t command, DriverSlot& slot) {
        return DriverEntry(number, command, host_.context(), &slot, ini_.c_str());
    }
    // Creates an instance with CreateDefault; returns its slot.
    DriverSlot Create(uint32_t number) {
        DriverSlot slot{};
        EXPECT_EQ(Call(number, framework::CreateDefault, slot), testdrv::kCreateDefault);
        return slot;
    }
    // Names a table position directly, to reach positions that no create returned.
    static DriverSlot SlotAt(uint32_t index) {
        DriverSlot slot{};
        slot.tableIndex = index;
        return slot;
    }
    uint16_t W(uint32_t word) { return host_.Word(word); }
    // Tag reads the field the test driver writes when it creates a record; Number reads the
    // instance number at kNumberOffset. Both read the record as it lies in the table.
    static uint32_t Tag(uint32_t index) {
        return testdrv::RecordField(framework::InstanceAt(index), testdrv::kTagOffset);
    }
    static uint32_t Number(uint32_t index) {
        return testdrv::RecordField(framework::InstanceAt(index), testdrv::kNumberOffset);
    }
    static const uint8_t* Bytes(uint32_t index) {
        return reinterpret_cast<const uint8_t*>(framework::InstanceAt(index));
    }

    testsupport::TempDir dir_;
    std::string ini_;
    testsupport::TestHost host_{{.words = 16}};
};

TEST_F(EntryTest, LoadFillsDescriptorAndZeroesTable) {
    for (uint32_t i = 0; i < testdrv::kCapacity; ++i) {
        // Fills every record with 0x5A, so that only a zeroing LibraryLoaded can make the checks
        // below pass.
        std::memset(framework::InstanceAt(i), 0x5A, testdrv::kRecordSize);
    }
    framework::LibraryLoaded(nullptr);
    EXPECT_EQ(framework::LiveCount(), 0u);
    const framework::DriverDescriptor& d = framework::Descriptor();
    EXPECT_EQ(d.recordSize, 24);
    EXPECT_EQ(d.numberOffset, 4);
    EXPECT_EQ(d.capacity, 3);
    EXPECT_STREQ(d.helpFile, "TESTDRV.HLP");
    for (uint32_t i = 0; i < testdrv::kCapacity; ++i) {
        for (uint32_t b = 0; b < testdrv::kRecordSize; ++b) ASSERT_EQ(Bytes(i)[b], 0);
    }
    // Records are contiguous: record 1 starts recordSize (24) bytes after record 0.
    EXPECT_EQ(framework::InstanceAt(1),
              reinterpret_cast<framework::DriverInstance*>(const_cast<uint8_t*>(Bytes(0)) + 24));
    // Index 3 equals the capacity, so it is outside the table and gives null.
    EXPECT_EQ(framework::InstanceAt(3), nullptr);
    EXPECT_EQ(framework::CurrentContext(), nullptr);
    EXPECT_EQ(framework::CurrentParameterFile(), nullptr);
    const std::string help = framework::HelpPath();
    ASSERT_GE(help.size(), std::strlen("TESTDRV.HLP"));
    // 11 is the length of "TESTDRV.HLP"; HelpPath ends with the descriptor's help file name,
    // whatever folder comes before it.
    EXPECT_EQ(help.substr(help.size() - 11), "TESTDRV.HLP");
}

TEST_F(EntryTest, CreateWritesIndexAndNumberIntoZeroedRecord) {
    DriverSlot slot{};
    // 0xDEAD must be replaced by the position actually given, here 0.
    slot.tableIndex = 0xDEAD;
    EXPECT_EQ(Call(7, framework::CreateDefault, slot), testdrv::kCreateDefault);
    EXPECT_EQ(slot.tableIndex, 0u);
    EXPECT_EQ(framework::LiveCount(), 1u);
    EXPECT_EQ(W(testdrv::kWordHandler), testdrv::kCreateDefault);
    EXPECT_EQ(W(testdrv::kWordNumberLow), 7);
    // The handler saw its record all zero apart from the number just written.
    EXPECT_EQ(W(testdrv::kWordZeroed), 1);
    EXPECT_EQ(W(testdrv::kWordPosition), 0);
    // The live count is still 0 while the first create's handler runs and 1 during the second, so
    // the count rises only after a create's handler has run.
    EXPECT_EQ(W(testdrv::kWordLiveCount), 0);
    EXPECT_EQ(Number(0), 7u);
    EXPECT_EQ(Tag(0), 7u);

    DriverSlot second{};
    EXPECT_EQ(Call(8, framework::CreateAndLoad, second), testdrv::kCreateAndLoad);
    EXPECT_EQ(second.tableIndex, 1u);
    EXPECT_EQ(W(testdrv::kWordPosition), 1);
    EXPECT_EQ(W(testdrv::kWordLiveCount), 1);
    EXPECT_EQ(framework::LiveCount(), 2u);
}

TEST_F(EntryTest, SlotBytesBeforeTableIndexAreNeverTouched) {
    DriverSlot slot{};
    // The host's bytes in front of tableIndex must survive create, start and close untouched.
    std::memset(slot.hostArea, 0xC3, sizeof(slot.hostArea));
    Call(1, framework::CreateDefault, slot);
    Call(1, framework::Start, slot);
    Call(1, framework::Close, slot);
    for (uint8_t byte : slot.hostArea) ASSERT_EQ(byte, 0xC3);
}

TEST_F(EntryTest, CreateAndLoadSeesTheCurrentParameterFile) {
    // The key carries the instance number (5). Instance 6 finds no key, so its load answers 0 and
    // its value stays 0.
    testsupport::WriteText(ini_, "[halbrun_drvio]\r\ntestdrv_pc32_value_5=321\r\n");
    DriverSlot slot{};
    EXPECT_EQ(Call(5, framework::CreateAndLoad, slot), testdrv::kCreateAndLoad);
    EXPECT_EQ(W(testdrv::kWordLoadResult), 1);
    EXPECT_EQ(W(testdrv::kWordLoadValue), 321);
    DriverSlot other{};
    EXPECT_EQ(Call(6, framework::CreateAndLoad, other), testdrv::kCreateAndLoad);
    EXPECT_EQ(W(testdrv::kWordLoadResult), 0);
    EXPECT_EQ(W(testdrv::kWordLoadValue), 0);
}

TEST_F(EntryTest, CreatingCapacityPlusOneFails) {
    for (uint32_t i = 0; i < testdrv::kCapacity; ++i) Create(10 + i);
    const uint16_t calls = W(testdrv::kWordCalls);
    DriverSlot slot{};
    slot.tableIndex = 0xDEAD;
    // With all three positions live, both create commands are refused before any handler runs, and
    // tableIndex keeps 0xDEAD.
    EXPECT_EQ(Call(20, framework::CreateDefault, slot), -1);
    EXPECT_EQ(Call(20, framework::CreateAndLoad, slot), -1);
    EXPECT_EQ(slot.tableIndex, 0xDEADu);
    EXPECT_EQ(framework::LiveCount(), 3u);
    EXPECT_EQ(W(testdrv::kWordCalls), calls);  // no handler ran
}

TEST_F(EntryTest, FailingCreateKeepsLiveCountAndNextCreateZeroFills) {
    Create(1);
    DriverSlot failed{};
    // A failing create still reports the position it would have taken. It does not raise the live
    // count and leaves the bytes its handler wrote.
    EXPECT_EQ(Call(testdrv::kFailCreateNumber, framework::CreateDefault, failed), -1);
    EXPECT_EQ(failed.tableIndex, 1u);  // the would-be position
    EXPECT_EQ(framework::LiveCount(), 1u);
    EXPECT_EQ(Bytes(1)[testdrv::kFillerOffset], testdrv::kFailedCreateFill);

    DriverSlot next{};
    // The next create at that position zero-fills the record again, so the failed create's filler
    // byte is gone.
    EXPECT_EQ(Call(5, framework::CreateAndLoad, next), testdrv::kCreateAndLoad);
    EXPECT_EQ(next.tableIndex, 1u);
    EXPECT_EQ(W(testdrv::kWordZeroed), 1);  // zero apart from the number
    EXPECT_EQ(Bytes(1)[testdrv::kFillerOffset], 0);
    EXPECT_EQ(framework::LiveCount(), 2u);
}

TEST_F(EntryTest, InvalidCommandsFailButKeepContextAndPath) {
    DriverSlot slot = Create(1);
    const uint16_t calls = W(testdrv::kWordCalls);
    const uint8_t before = Bytes(0)[testdrv::kCallsOffset];
    // Even a refused command replaces the current context, parameter path and service before it
    // answers -1, as the checks after each call show.
    for (uint32_t command : kInvalidCommands) {
        framework::HostContext other{};
        other.HostService = reinterpret_cast<framework::HostServiceFn>(0x1234);
        const std::string path = "other-" + std::to_string(command) + ".ini";
        EXPECT_EQ(DriverEntry(2, command, &other, &slot, path.c_str()), -1) << command;
        EXPECT_EQ(framework::CurrentContext(), &other);
        EXPECT_EQ(framework::CurrentParameterFile(), path.c_str());
        const framework::HostServiceFn service = other.HostService;  // (a packed field)
        EXPECT_EQ(framework::CurrentHostService(), service);
        // And back: the next call replaces them again.
        EXPECT_EQ(Call(1, command, slot), -1);
        EXPECT_EQ(framework::CurrentContext(), host_.context());
        EXPECT_EQ(framework::CurrentParameterFile(), ini_.c_str());
        const framework::HostServiceFn own = host_.context()->HostService;  // (a packed field)
        EXPECT_EQ(framework::CurrentHostService(), own);
    }
    EXPECT_EQ(W(testdrv::kWordCalls), calls);  // no handler ran
    EXPECT_EQ(Bytes(0)[testdrv::kCallsOffset], before);
    EXPECT_EQ(Number(0), 1u);  // the number 2 was not written
    EXPECT_EQ(framework::LiveCount(), 1u);
}

TEST_F(EntryTest, EveryCallKeepsContextPathAndService) {
    DriverSlot slot = Create(1);
    EXPECT_EQ(framework::CurrentContext(), host_.context());
    EXPECT_EQ(framework::CurrentParameterFile(), ini_.c_str());
    const framework::HostServiceFn service = host_.context()->HostService;  // (a packed field)
    EXPECT_EQ(framework::CurrentHostService(), service);
    // A null context is kept too (and gives no HostService).
    EXPECT_EQ(DriverEntry(1, framework::Start, nullptr, &slot, nullptr), testdrv::kStartRun);
    EXPECT_EQ(framework::CurrentContext(), nullptr);
    EXPECT_EQ(framework::CurrentParameterFile(), nullptr);
    EXPECT_EQ(framework::CurrentHostService(), nullptr);
}

TEST_F(EntryTest, EachCommandReachesItsHandler) {
    host_.SetServiceEnabled(false);  // Reserved5 answers its own id without a service
    DriverSlot slot = Create(4);
    struct Case {
        uint32_t command;
        int32_t result;
        uint16_t handler;
    };
    const Case cases[] = {
        {framework::Start, testdrv::kStartRun, testdrv::kStartRun},
        {framework::Stop, testdrv::kStopRun, testdrv::kStopRun},
        {framework::ClearOutputs, testdrv::kClearOutputs, testdrv::kClearOutputs},
        {framework::ReadInputs, testdrv::kReadInputs, testdrv::kReadInputs},
        {framework::WriteOutputs, testdrv::kWriteOutputs, testdrv::kWriteOutputs},
        {framework::Reserved5, testdrv::kReserved5, testdrv::kReserved5},
        {framework::Reserved6, 4, testdrv::kReserved6},
        {framework::SaveParameters, testdrv::kSaveParameters, testdrv::kSaveParameters},
        {framework::Configure, testdrv::kShowSheet, testdrv::kShowSheet},
    };
    for (const Case& c : cases) {
        const uint16_t calls = W(testdrv::kWordCalls);
        EXPECT_EQ(Call(4, c.command, slot), c.result) << c.command;
        EXPECT_EQ(W(testdrv::kWordHandler), c.handler) << c.command;
        EXPECT_EQ(W(testdrv::kWordNumberLow), 4) << c.command;
        EXPECT_EQ(W(testdrv::kWordPosition), 0) << c.command;
        // ReadInputs runs preRead before readInputs, so the call counter rises by two; each other
        // command runs one handler.
        const int expectedCalls = c.command == framework::ReadInputs ? 2 : 1;  // preRead too
        EXPECT_EQ(W(testdrv::kWordCalls) - calls, expectedCalls) << c.command;
    }
    EXPECT_EQ(Call(4, framework::Close, slot), testdrv::kCloseInstance);
    EXPECT_EQ(W(testdrv::kWordHandler), testdrv::kCloseInstance);
    EXPECT_EQ(framework::LiveCount(), 0u);
}

TEST_F(EntryTest, HandlerResultsPassUnchanged) {
    DriverSlot slot = Create(1);
    // Reserved6 returns the instance number, so 0xFFFFFFF9 comes back as -7 and 0x80000000 as
    // INT32_MIN. The 32-bit value passes through with no clamping.
    EXPECT_EQ(Call(0xFFFFFFF9u, framework::Reserved6, slot), -7);
    EXPECT_EQ(Call(0x7FFFFFFFu, framework::Reserved6, slot), 0x7FFFFFFF);
    EXPECT_EQ(Call(0x80000000u, framework::Reserved6, slot), INT32_MIN);
}

TEST_F(EntryTest, ReadInputsStopsWhenPreReadFails) {
    DriverSlot good = Create(1);
    DriverSlot bad = Create(testdrv::kFailPreReadNumber);
    const uint16_t calls = W(testdrv::kWordCalls);
    EXPECT_EQ(Call(testdrv::kFailPreReadNumber, framework::ReadInputs, bad), -1);
    EXPECT_EQ(W(testdrv::kWordHandler), testdrv::kPreRead);
    // When preRead fails, DriverEntry answers -1 and does not run readInputs. The good instance
    // then adds two calls, for calls + 3 in all.
    EXPECT_EQ(W(testdrv::kWordCalls), calls + 1);  // readInputs did not run
    EXPECT_EQ(Call(1, framework::ReadInputs, good), testdrv::kReadInputs);
    EXPECT_EQ(W(testdrv::kWordHandler), testdrv::kReadInputs);
    EXPECT_EQ(W(testdrv::kWordCalls), calls + 3);
}

TEST_F(EntryTest, StopFindsTheInstanceNumberLittleEndianAtNumberOffset) {
    DriverSlot slot = Create(1);
    EXPECT_EQ(Call(0x12345678u, framework::Stop, slot), testdrv::kStopRun);
    // 0x12345678 is stored little-endian at kNumberOffset as 78 56 34 12, and the handler reads it
    // back whole in its two host words.
    EXPECT_EQ(W(testdrv::kWordNumberLow), 0x5678);
    EXPECT_EQ(W(testdrv::kWordNumberHigh), 0x1234);
    const uint8_t expected[] = {0x78, 0x56, 0x34, 0x12};
    EXPECT_EQ(std::memcmp(Bytes(0) + testdrv::kNumberOffset, expected, 4), 0);
    EXPECT_EQ(Tag(0), 1u);  // the rest of the record is the driver's
}

TEST_F(EntryTest, HostServiceIsKeptAndReachesTheInstance) {
    Create(1);
    DriverSlot slot = Create(2);
    // Reserved5 asks the host for RunInstanceFunction. Argument b is the address of the record at
    // position 1 (the second instance created here), and c is 0.
    EXPECT_EQ(Call(2, framework::Reserved5, slot), testdrv::kServiceProbeResult);
    EXPECT_EQ(W(testdrv::kWordServiceProbe), testdrv::kServiceProbeMark);
    ASSERT_EQ(host_.ServiceCalls().size(), 1u);
    EXPECT_EQ(host_.ServiceCalls()[0].code, framework::RunInstanceFunction);
    EXPECT_EQ(host_.ServiceCalls()[0].b, reinterpret_cast<uintptr_t>(framework::InstanceAt(1)));
    EXPECT_EQ(host_.ServiceCalls()[0].c, 0u);
}

TEST_F(EntryTest, WriteOutputsLoopsOutputsBackThroughTheBitFunctions) {
    DriverSlot slot = Create(1);
    const uint8_t pattern = 0xA5;
    // 0xA5 sets outputs 0, 2, 5 and 7. The driver gathers them into one byte and writes each bit
    // back to the same-numbered input.
    for (uint32_t i = 0; i < 8; ++i) host_.SetOutput(i, ((pattern >> i) & 1u) != 0);
    EXPECT_EQ(Call(1, framework::WriteOutputs, slot), testdrv::kWriteOutputs);
    EXPECT_EQ(W(testdrv::kWordOutputByte), pattern);
    for (uint32_t i = 0; i < 8; ++i) {
        EXPECT_EQ(host_.Input(i), ((pattern >> i) & 1u) != 0) << i;
    }
    EXPECT_TRUE(host_.Clean()) << host_.DescribeFaults();
}

TEST_F(EntryTest, SaveParametersWritesTheCurrentParameterFile) {
    DriverSlot slot = Create(3);
    EXPECT_EQ(Call(3, framework::SaveParameters, slot), testdrv::kSaveParameters);
    int32_t value = 0;
    // ReadInt reads the current parameter file that the SaveParameters call just wrote, and finds
    // 3 under the key for instance 3.
    EXPECT_EQ(framework::ReadInt("testdrv_pc32_saved_3", &value, -1), 1);
    EXPECT_EQ(value, 3);
}

// --- Close and compaction ---

TEST_F(EntryTest, ClosingTheMiddleRecordCompacts) {
    Create(10);
    DriverSlot middle = Create(11);
    Create(12);
    // Closing position 1 copies the record at 2 down to 1. The position word shows which position
    // the handler closed.
    EXPECT_EQ(Call(11, framework::Close, middle), testdrv::kCloseInstance);
    EXPECT_EQ(W(testdrv::kWordPosition), 1);
    EXPECT_EQ(framework::LiveCount(), 2u);
    EXPECT_EQ(Tag(0), 10u);
    EXPECT_EQ(Tag(1), 12u);  // record 2 moved to position 1
    EXPECT_EQ(Number(1), 12u);
    // The old last position keeps its bytes until a create reuses it.
    EXPECT_EQ(std::memcmp(Bytes(2), Bytes(1), testdrv::kRecordSize), 0);

    DriverSlot fresh{};
    // The reused position 2 is zero-filled for the new record, so its call counter of 1 counts
    // only this create and nothing from the moved copy.
    EXPECT_EQ(Call(13, framework::CreateDefault, fresh), testdrv::kCreateDefault);
    EXPECT_EQ(fresh.tableIndex, 2u);
    EXPECT_EQ(W(testdrv::kWordZeroed), 1);  // not a copy of the record that moved
    EXPECT_EQ(Tag(2), 13u);
    EXPECT_EQ(testdrv::RecordField(framework::InstanceAt(2), testdrv::kCallsOffset), 1u);
}

TEST_F(EntryTest, ClosingTheFirstRecordMovesAllInAscendingOrder) {
    DriverSlot first = Create(10);
    Create(11);
    Create(12);
    // The records after the closed one move down from the lowest upward, so 11 reaches 0 before 12
    // is copied over position 1.
    EXPECT_EQ(Call(10, framework::Close, first), testdrv::kCloseInstance);
    EXPECT_EQ(framework::LiveCount(), 2u);
    EXPECT_EQ(Tag(0), 11u);
    EXPECT_EQ(Tag(1), 12u);
}

TEST_F(EntryTest, ClosingTheLastRecordMovesNothing) {
    Create(10);
    Create(11);
    DriverSlot last = Create(12);
    uint8_t before[2 * testdrv::kRecordSize];
    // Records 0 and 1 are kept byte for byte, to prove that closing the top record copies nothing
    // over them.
    std::memcpy(before, Bytes(0), sizeof(before));
    EXPECT_EQ(Call(12, framework::Close, last), testdrv::kCloseInstance);
    EXPECT_EQ(framework::LiveCount(), 2u);
    EXPECT_EQ(std::memcmp(before, Bytes(0), sizeof(before)), 0);
    EXPECT_EQ(Tag(2), 12u);
}

TEST_F(EntryTest, CloseCompactsEvenWhenTheHandlerFails) {
    Create(10);
    DriverSlot failing = Create(testdrv::kFailCloseNumber);
    Create(12);
    // The handler's -1 is returned, yet the table is still compacted and the count lowered.
    EXPECT_EQ(Call(testdrv::kFailCloseNumber, framework::Close, failing), -1);
    EXPECT_EQ(framework::LiveCount(), 2u);
    EXPECT_EQ(Tag(1), 12u);
}

TEST_F(EntryTest, CloseWithLiveCountZeroRunsTheHandlerAndChangesNothing) {
    DriverSlot slot = SlotAt(0);
    // With nothing live, Close at position 0 still runs the handler, which sees number 5, but the
    // live count stays 0.
    EXPECT_EQ(Call(5, framework::Close, slot), testdrv::kCloseInstance);
    EXPECT_EQ(W(testdrv::kWordHandler), testdrv::kCloseInstance);
    EXPECT_EQ(W(testdrv::kWordNumberLow), 5);
    EXPECT_EQ(framework::LiveCount(), 0u);

    DriverSlot inside = SlotAt(testdrv::kCapacity - 1);
    // A failing close at the last position inside the table reaches its handler too, which records
    // position 2, and nothing is compacted.
    EXPECT_EQ(Call(testdrv::kFailCloseNumber, framework::Close, inside), -1);
    EXPECT_EQ(W(testdrv::kWordPosition), testdrv::kCapacity - 1);
    EXPECT_EQ(framework::LiveCount(), 0u);
}

TEST_F(EntryTest, CloseAfterAFailedCreateReleasesThatRecordOnly) {
    Create(1);
    Create(2);
    DriverSlot failed{};
    EXPECT_EQ(Call(testdrv::kFailCreateNumber, framework::CreateDefault, failed), -1);
    ASSERT_EQ(failed.tableIndex, 2u);
    // Position 2 is not live (the live count is 2). Close runs the handler there but neither
    // compacts the table nor lowers the count.
    EXPECT_EQ(Call(testdrv::kFailCreateNumber, framework::Close, failed), testdrv::kCloseInstance);
    EXPECT_EQ(W(testdrv::kWordPosition), 2);
    // Policy: a position that is not live is not removed; the two live
    // instances stay (the unchecked algorithm would drop the top one).
    EXPECT_EQ(framework::LiveCount(), 2u);
    EXPECT_EQ(Tag(0), 1u);
    EXPECT_EQ(Tag(1), 2u);
}

// --- The tableIndex policy ---

TEST_F(EntryTest, LocateCommandsRefuseAPositionThatIsNotLive) {
    Create(1);  // live: position 0 only
    // Each command that finds its record by tableIndex must refuse any index at or above the live
    // count of 1.
    const uint32_t commands[] = {
        framework::Start,      framework::Stop,           framework::ClearOutputs,
        framework::ReadInputs, framework::WriteOutputs,   framework::Reserved5,
        framework::Reserved6,  framework::SaveParameters, framework::Configure};
    const uint32_t indexes[] = {1, 2, 3, 1000, 0xFFFFFFFF};
    const uint16_t calls = W(testdrv::kWordCalls);
    for (uint32_t command : commands) {
        for (uint32_t index : indexes) {
            DriverSlot slot = SlotAt(index);
            EXPECT_EQ(Call(77, command, slot), -1) << command << " at " << index;
            // A refused call leaves the slot's tableIndex as it was.
            EXPECT_EQ(slot.tableIndex, index);
        }
    }
    EXPECT_EQ(W(testdrv::kWordCalls), calls);  // no handler ran
    EXPECT_EQ(Number(1), 0u);                  // nothing written into the table
    EXPECT_EQ(Number(2), 0u);
    // A refused Configure does not record a sheet index, so it stays at the 0 that LibraryLoaded
    // set.
    EXPECT_EQ(framework::SheetIndex(), 0u);
    EXPECT_EQ(framework::LiveCount(), 1u);
}

TEST_F(EntryTest, CloseRefusesAPositionBeyondTheTable) {
    Create(1);
    const uint16_t calls = W(testdrv::kWordCalls);
    // Close allows positions below the capacity (3) even when they are not live, as earlier tests
    // show. Positions from 3 upward are refused before any handler runs.
    for (uint32_t index : {3u, 4u, 0x10000u, 0xFFFFFFFFu}) {
        DriverSlot slot = SlotAt(index);
        EXPECT_EQ(Call(1, framework::Close, slot), -1) << index;
    }
    EXPECT_EQ(W(testdrv::kWordCalls), calls);
    EXPECT_EQ(framework::LiveCount(), 1u);
}

TEST_F(EntryTest, CloseRefusesACopyLeftBehindByCompaction) {
    Create(10);
    DriverSlot middle = Create(11);
    Create(12);
    // Live count is now 2, and position 2 holds a byte copy of the record that moved down.
    Call(11, framework::Close, middle);  // record 12 moved from 2 to 1
    const uint16_t calls = W(testdrv::kWordCalls);
    DriverSlot stale = SlotAt(2);
    // Unlike the non-live positions above, this leftover copy is refused outright: no handler runs
    // and the count stays 2.
    EXPECT_EQ(Call(12, framework::Close, stale), -1);
    EXPECT_EQ(W(testdrv::kWordCalls), calls);
    EXPECT_EQ(framework::LiveCount(), 2u);
    // Once a create has reused the position it is a live record again.
    DriverSlot fresh = Create(13);
    ASSERT_EQ(fresh.tableIndex, 2u);
    // Closing the record at the top position moves nothing and lowers the live count from 3 to 2.
    EXPECT_EQ(Call(13, framework::Close, fresh), testdrv::kCloseInstance);
    EXPECT_EQ(framework::LiveCount(), 2u);
    // Closing the last record moved nothing: its position may be closed again
    // (it holds the driver's own closed record, as with liveCount 0).
    EXPECT_EQ(Call(13, framework::Close, fresh), testdrv::kCloseInstance);
    EXPECT_EQ(framework::LiveCount(), 2u);
}

TEST_F(EntryTest, NullSlotIsRefused) {
    const uint32_t commands[] = {framework::Start,         framework::ReadInputs,
                                 framework::CreateDefault, framework::CreateAndLoad,
                                 framework::Configure,     framework::Close};
    // A null slot is refused for every command tried, the two creates included, so no instance
    // becomes live.
    for (uint32_t command : commands) {
        EXPECT_EQ(DriverEntry(1, command, host_.context(), nullptr, ini_.c_str()), -1) << command;
    }
    EXPECT_EQ(framework::LiveCount(), 0u);
}

TEST_F(EntryTest, ConfigureRemembersSheetIndex) {
    Create(1);
    Create(2);
    DriverSlot third = Create(3);
    // Configure remembers the position of the instance whose sheet it shows: the third create sits
    // at 2.
    EXPECT_EQ(Call(3, framework::Configure, third), testdrv::kShowSheet);
    EXPECT_EQ(framework::SheetIndex(), 2u);
    EXPECT_EQ(W(testdrv::kWordSheetCheck), 1);
    // The default showSheet edited only the working copy: lost.
    EXPECT_EQ(Bytes(2)[testdrv::kFillerOffset], 0);
    DriverSlot first = SlotAt(0);
    EXPECT_EQ(Call(1, framework::Configure, first), testdrv::kShowSheet);
    EXPECT_EQ(framework::SheetIndex(), 0u);
}

TEST_F(EntryTest, HandlersWithoutHostWordsStillRun) {
    // A context with no word table and no bit functions still lets the handlers run and return
    // their results.
    framework::HostContext bare{};  // no word table, no bit functions
    DriverSlot slot{};
    EXPECT_EQ(DriverEntry(1, framework::CreateDefault, &bare, &slot, ini_.c_str()),
              testdrv::kCreateDefault);
    EXPECT_EQ(DriverEntry(1, framework::WriteOutputs, &bare, &slot, ini_.c_str()),
              testdrv::kWriteOutputs);
    bare.words = host_.Words();
    // The size limits host word writes: Start writes words 0 and 1, and every word from 2 up keeps
    // 0xEEEE.
    bare.tableSizes[framework::Words] = 2;  // only words 0 and 1 exist
    for (uint32_t i = 0; i < host_.WordCount(); ++i) host_.Word(i) = 0xEEEE;
    EXPECT_EQ(DriverEntry(1, framework::Start, &bare, &slot, ini_.c_str()), testdrv::kStartRun);
    EXPECT_EQ(host_.Word(0), testdrv::kStartRun);
    EXPECT_EQ(host_.Word(1), 1);
    for (uint32_t i = 2; i < host_.WordCount(); ++i) EXPECT_EQ(host_.Word(i), 0xEEEE) << i;
}

}  // namespace
