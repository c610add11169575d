// testdrv: a driver that records what the framework hands its handlers, so that
// an in-process test and an independent host (loading testdrv.so or
// testdrv.dio) can observe the entry and instance-table behaviour. Numbers are in testdrv.h.
//
// Descriptor: recordSize 24, numberOffset 4, capacity 3, helpFile "TESTDRV.HLP".
//
// Record (24 bytes, little-endian):
//   0..3   tag: the instance number the record was created with (create handlers
//          set it; compaction moves it with the record)
//   4..7   the instance number (written by the framework before every handler)
//   8..11  handler calls this record has seen
//   12..23 zero; 0xAA bytes after a create that failed
//
// Every handler (showSheet included) records into the host's words, each word
// only when it exists (words set and n < tableSizes[4]):
//   w0  handler id: 1 startRun, 2 stopRun, 3 clearOutputs, 4 preRead,
//       5 readInputs, 6 writeOutputs, 7 reserved5, 8 reserved6,
//       9 createDefault, 10 createAndLoad, 11 saveParameters,
//       12 closeInstance, 13 showSheet
//   w1  instance number found at offset 4 of the record, bits 0..15
//   w2  the same, bits 16..31
//   w3  create handlers: 1 when the record was all zero apart from bytes 4..7,
//       0 otherwise; 0xFFFF from every other handler
//   w4  position of the record in the table
//   w5  liveCount while the handler runs (the create being made not counted)
//   w6  low 16 bits of the record's tag (the instance number it was created with)
//   w7  handler calls since the library was loaded, this one included (mod 65536)
// and some handlers more:
//   w8, w9   createAndLoad: result (0, 1, or 0xFFFF for -1) and value (low 16
//            bits, default 0) of ReadInt("testdrv_pc32_value_<n>") from the
//            current parameter file
//   w10      reserved5: 0x5EC6 once its HostService code 6 probe ran
//   w11      writeOutputs: outputs 0..7 read with getBits8, written back to
//            inputs 0..7 with setBits8 (each only when all eight exist)
//   w12      showSheet: 1 when the SheetContext was right (instance is the
//            record at sheetIndex; working and reference are two distinct
//            copies of it, reference = working + 24), else 0
//
// Results: a handler that succeeds returns its id (so a host sees that results
// pass unchanged and which handler ran; ReadInputs answers 5 when readInputs
// ran), except:
//   * createDefault, createAndLoad with instance number 99: fill bytes 12..23
//     with 0xAA, return -1;
//   * preRead with instance number 98: -1 (readInputs does not run);
//   * closeInstance with instance number 97: -1 (the framework compacts anyway);
//   * reserved5 with a HostService: calls HostService(6, probe, instance, 0) and
//     returns its result; the probe writes w10 and returns 1234;
//   * reserved6 returns the instance number itself as an i32 (0xFFFFFFF9 gives -7).
// saveParameters writes the record's tag under "testdrv_pc32_saved_<n>" of the
// current parameter file (section halbrun_drvio). Nothing else touches files.
#include "testdrv.h"

#include <cstdio>
#include <cstring>

#include "framework/host_service.h"
#include "framework/host_variables.h"
#include "framework/parameter_store.h"

namespace testdrv {
namespace {

ShowSheetHook g_showSheetHook = nullptr;
uint32_t g_calls = 0;

void SetRecordField(framework::DriverInstance* instance, uint32_t offset, uint32_t value) {
    std::memcpy(reinterpret_cast<uint8_t*>(instance) + offset, &value, sizeof(value));
}

uint32_t PositionOf(const framework::DriverInstance* instance) {
    const auto* base = reinterpret_cast<const uint8_t*>(framework::InstanceAt(0));
    const auto* record = reinterpret_cast<const uint8_t*>(instance);
    return static_cast<uint32_t>((record - base) / kRecordSize);
}

void Put(uint32_t word, uint32_t value) {
    framework::WriteWord(framework::CurrentContext(), word, static_cast<uint16_t>(value));
}

// What every handler records.
void Record(framework::DriverInstance* instance, HandlerId id, uint32_t zeroed = 0xFFFF) {
    ++g_calls;
    const uint32_t number = RecordField(instance, kNumberOffset);
    Put(kWordHandler, id);
    Put(kWordNumberLow, number & 0xFFFFu);
    Put(kWordNumberHigh, number >> 16);
    Put(kWordZeroed, zeroed);
    Put(kWordPosition, PositionOf(instance));
    Put(kWordLiveCount, framework::LiveCount());
    Put(kWordTag, RecordField(instance, kTagOffset) & 0xFFFFu);
    Put(kWordCalls, g_calls);
    SetRecordField(instance, kCallsOffset, RecordField(instance, kCallsOffset) + 1);
}

uint32_t NumberOf(const framework::DriverInstance* instance) {
    return RecordField(instance, kNumberOffset);
}

bool ZeroApartFromNumber(const framework::DriverInstance* instance) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(instance);
    for (uint32_t i = 0; i < kRecordSize; ++i) {
        if (i >= kNumberOffset && i < kNumberOffset + 4u) continue;
        if (bytes[i] != 0) return false;
    }
    return true;
}

int32_t CreateCommon(framework::DriverInstance* instance, HandlerId id) {
    Record(instance, id, ZeroApartFromNumber(instance) ? 1u : 0u);
    if (NumberOf(instance) == kFailCreateNumber) {
        std::memset(reinterpret_cast<uint8_t*>(instance) + kFillerOffset, kFailedCreateFill,
                    kRecordSize - kFillerOffset);
        return -1;
    }
    SetRecordField(instance, kTagOffset, NumberOf(instance));
    return id;
}

int32_t TV_CDECL ServiceProbe(framework::DriverInstance* /*instance*/) {
    Put(kWordServiceProbe, kServiceProbeMark);
    return kServiceProbeResult;
}

int32_t StartRun(framework::DriverInstance* instance) {
    Record(instance, kStartRun);
    return kStartRun;
}
int32_t StopRun(framework::DriverInstance* instance) {
    Record(instance, kStopRun);
    return kStopRun;
}
int32_t ClearOutputs(framework::DriverInstance* instance) {
    Record(instance, kClearOutputs);
    return kClearOutputs;
}
int32_t PreRead(framework::DriverInstance* instance) {
    Record(instance, kPreRead);
    return NumberOf(instance) == kFailPreReadNumber ? -1 : kPreRead;
}
int32_t ReadInputs(framework::DriverInstance* instance) {
    Record(instance, kReadInputs);
    return kReadInputs;
}
int32_t WriteOutputs(framework::DriverInstance* instance) {
    Record(instance, kWriteOutputs);
    const framework::HostContext* context = framework::CurrentContext();
    const uint8_t byte = framework::GetOutputBits8(context, 0);
    framework::SetInputBits8(context, 0, byte);
    Put(kWordOutputByte, byte);
    return kWriteOutputs;
}
int32_t Reserved5(framework::DriverInstance* instance) {
    Record(instance, kReserved5);
    if (!framework::HostServiceAvailable()) return kReserved5;
    return framework::RunInstanceService(&ServiceProbe, instance);
}
int32_t Reserved6(framework::DriverInstance* instance) {
    Record(instance, kReserved6);
    return static_cast<int32_t>(NumberOf(instance));
}
int32_t CreateDefault(framework::DriverInstance* instance) {
    return CreateCommon(instance, kCreateDefault);
}
int32_t CreateAndLoad(framework::DriverInstance* instance) {
    const int32_t r = CreateCommon(instance, kCreateAndLoad);
    if (r < 0) return r;
    char key[64];
    std::snprintf(key, sizeof(key), "%s%u", kLoadKeyPrefix, NumberOf(instance));
    int32_t value = 0;
    const int32_t result = framework::ReadInt(key, &value, 0);
    Put(kWordLoadResult, static_cast<uint32_t>(result));
    Put(kWordLoadValue, static_cast<uint32_t>(value));
    return r;
}
int32_t SaveParameters(framework::DriverInstance* instance) {
    Record(instance, kSaveParameters);
    framework::WriteInt(kSaveKeyPrefix, static_cast<int32_t>(NumberOf(instance)),
                        static_cast<int32_t>(RecordField(instance, kTagOffset)));
    return kSaveParameters;
}
int32_t CloseInstance(framework::DriverInstance* instance) {
    Record(instance, kCloseInstance);
    return NumberOf(instance) == kFailCloseNumber ? -1 : kCloseInstance;
}

int32_t ShowSheet(framework::WindowHandle parent, framework::SheetContext* sheet,
                  uint32_t instanceNumber) {
    if (g_showSheetHook != nullptr) return g_showSheetHook(parent, sheet, instanceNumber);
    bool right = sheet != nullptr && sheet->instance != nullptr && sheet->working != nullptr &&
                 sheet->reference != nullptr;
    if (right) {
        const auto* working = reinterpret_cast<const uint8_t*>(sheet->working);
        const auto* reference = reinterpret_cast<const uint8_t*>(sheet->reference);
        right = sheet->instance == framework::InstanceAt(framework::SheetIndex()) &&
                reference == working + kRecordSize &&
                std::memcmp(working, sheet->instance, kRecordSize) == 0 &&
                std::memcmp(reference, sheet->instance, kRecordSize) == 0;
    }
    if (sheet != nullptr && sheet->instance != nullptr) Record(sheet->instance, kShowSheet);
    Put(kWordSheetCheck, right ? 1u : 0u);
    if (right) {
        // An edit of the working copy: lost when the sheet closes.
        std::memset(reinterpret_cast<uint8_t*>(sheet->working) + kFillerOffset, 0x57, 4);
    }
    return kShowSheet;
}

}  // namespace

void SetShowSheetHook(ShowSheetHook hook) { g_showSheetHook = hook; }

uint32_t RecordField(const framework::DriverInstance* instance, uint32_t offset) {
    uint32_t value = 0;
    std::memcpy(&value, reinterpret_cast<const uint8_t*>(instance) + offset, sizeof(value));
    return value;
}

}  // namespace testdrv

FRAMEWORK_DEFINE_DRIVER(testdrv::kRecordSize, testdrv::kNumberOffset, testdrv::kCapacity,
                        testdrv::kHelpFile,
                        {
                            .startRun = testdrv::StartRun,
                            .stopRun = testdrv::StopRun,
                            .clearOutputs = testdrv::ClearOutputs,
                            .preRead = testdrv::PreRead,
                            .readInputs = testdrv::ReadInputs,
                            .writeOutputs = testdrv::WriteOutputs,
                            .reserved5 = testdrv::Reserved5,
                            .reserved6 = testdrv::Reserved6,
                            .createDefault = testdrv::CreateDefault,
                            .createAndLoad = testdrv::CreateAndLoad,
                            .saveParameters = testdrv::SaveParameters,
                            .closeInstance = testdrv::CloseInstance,
                            .showSheet = testdrv::ShowSheet,
                        })
