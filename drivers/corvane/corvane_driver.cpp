// The corvane library's description for the framework: its record, its table
// and the handler of each command.
#include "corvane_instance.h"
#include "exchange_cycle.h"
#include "framework/driver.h"
#include "instance_settings.h"
#include "pages/corvane_sheet.h"
#include "startup_check.h"

// Registers the driver with the framework: the record size, the offset where the framework writes
// the instance number, a capacity of 8 and the help file. Stopping a run does nothing, so a
// library the cycles opened stays open until a clearing cycle closes it. Loading and saving go
// through the settings description, and the sheet shows the configuration pages.
FRAMEWORK_DEFINE_DRIVER(corvane::kRecordSize, corvane::kNumberOffset, corvane::kCapacity,
                        "CORVANE.HLP",
                        {
                            .startRun = corvane::StartupCheck,
                            .stopRun = framework::NoAction,
                            .clearOutputs = corvane::ClearingCycle,
                            .preRead = framework::NoAction,
                            .readInputs = corvane::ReadCycle,
                            .writeOutputs = corvane::WriteCycle,
                            .reserved5 = framework::NoAction,
                            .reserved6 = framework::NoAction,
                            .createDefault = framework::NoAction,
                            .createAndLoad = corvane::LoadInstance,
                            .saveParameters = corvane::SaveInstance,
                            .closeInstance = framework::NoAction,
                            .showSheet = corvane::pages::ShowSheet,
                        })
