// What a driver library plugs into the framework: its descriptor, its handler
// table and the storage of its instance table; and what the framework keeps for
// the driver between calls.
#pragma once

#include <cstdint>

#include "framework/host_abi.h"

namespace framework {

struct DriverDescriptor {
    uint16_t recordSize;    // bytes of one DriverInstance
    uint16_t numberOffset;  // offset of the 32-bit instance number in a record
    uint16_t capacity;      // records in the InstanceTable
    const char* helpFile;   // WinHelp file name, e.g. "GRL40.HLP"
};

// The three records that every configuration page receives.
struct SheetContext {
    DriverInstance* instance;   // the live record
    DriverInstance* working;    // copy for the pages to edit
    DriverInstance* reference;  // copy to restore from
};

using WindowHandle = void*;
using InstanceHandler = int32_t (*)(DriverInstance* instance);
using ShowSheetHandler = int32_t (*)(WindowHandle parent, SheetContext* sheet,
                                     uint32_t instanceNumber);

// Handlers are given by name, with designated initialisers in this order:
//   {.startRun = StartRun, .stopRun = StopRun, ..., .showSheet = ShowSheet}
// A handler left out is null and acts as NoAction (a null showSheet makes
// Configure fail). Names are checked by the compiler, and a list given by
// position does not compile (notByPosition below), so two handlers can never be
// swapped unnoticed.
struct HandlersByName {
    explicit HandlersByName() = default;
};

struct DriverHandlers {
    [[no_unique_address]] HandlersByName notByPosition = HandlersByName{};
    InstanceHandler startRun;
    InstanceHandler stopRun;
    InstanceHandler clearOutputs;
    InstanceHandler preRead;
    InstanceHandler readInputs;
    InstanceHandler writeOutputs;
    InstanceHandler reserved5;
    InstanceHandler reserved6;
    InstanceHandler createDefault;
    InstanceHandler createAndLoad;
    InstanceHandler saveParameters;
    InstanceHandler closeInstance;
    ShowSheetHandler showSheet;
};

// A handler for commands a driver has nothing to do for.
int32_t NoAction(DriverInstance* instance);

// Supplied by each driver library (see FRAMEWORK_DEFINE_DRIVER).
struct DriverDefinition {
    DriverDescriptor descriptor;
    DriverHandlers handlers;
    uint8_t* tableStorage;  // capacity * recordSize bytes
};
const DriverDefinition& ThisDriver();

// Defines ThisDriver() with a static table block sized for the descriptor.
#define FRAMEWORK_DEFINE_DRIVER(recordSizeValue, numberOffsetValue, capacityValue, helpFileName, \
                                ...)                                                             \
    namespace framework {                                                                        \
    const DriverDefinition& ThisDriver() {                                                       \
        static uint8_t storage[(recordSizeValue) * (capacityValue)];                             \
        static const DriverDefinition definition{                                                \
            {(recordSizeValue), (numberOffsetValue), (capacityValue), (helpFileName)},           \
            __VA_ARGS__,                                                                         \
            storage};                                                                            \
        return definition;                                                                       \
    }                                                                                            \
    }

// --- State kept by the framework, process-wide, replaced at every call ---

// The library was loaded: keep the module handle, zero the table, build the
// help path. Called by the platform's library entry; tests call it to reset.
void LibraryLoaded(void* moduleHandle);

HostContext* CurrentContext();
const char* CurrentParameterFile();
HostServiceFn CurrentHostService();
const char* HelpPath();  // 256 bytes, built at load
uint32_t SheetIndex();   // tableIndex of the instance last configured
uint32_t LiveCount();
const DriverDescriptor& Descriptor();
DriverInstance* InstanceAt(uint32_t index);  // nullptr beyond capacity

// The configuration shell: scratch copies, then the driver's showSheet.
int32_t ConfigureInstance(DriverInstance* instance, uint32_t instanceNumber);

// Instance records are packed byte layouts; drivers view them as their own type.
template <class Record>
Record& RecordOf(DriverInstance* instance) {
    return *reinterpret_cast<Record*>(instance);
}

}  // namespace framework

// The one export. An index that is not live is refused as docs/decisions.md
// ("Table index from the host") says.
TV_EXPORT int32_t TV_CDECL DriverEntry(uint32_t instanceNumber, uint32_t command,
                                       framework::HostContext* context, framework::DriverSlot* slot,
                                       const char* parameterFile);
