// The sorvik library's description for the framework: its record, its table
// and the handler of each command.
#include "cyclic_exchange.h"
#include "framework/driver.h"
#include "instance_settings.h"
#include "network_start.h"
#include "pages/sorvik_sheet.h"
#include "sorvik_instance.h"

// Registers the record's size, the offset where the framework writes the instance number, a
// capacity of 10 and the help file, with one handler per command. The status read runs as the
// pre-read step; the two reserved slots and the close step take the framework's no-action handler,
// and the sheet command opens the configuration sheet.
FRAMEWORK_DEFINE_DRIVER(sorvik::kRecordSize, sorvik::kNumberOffset, sorvik::kCapacity, "SORVIK.HLP",
                        {
                            .startRun = sorvik::StartRun,
                            .stopRun = sorvik::StopRun,
                            .clearOutputs = sorvik::ClearOutputs,
                            .preRead = sorvik::StatusRead,
                            .readInputs = sorvik::ReadInputs,
                            .writeOutputs = sorvik::WriteOutputs,
                            .reserved5 = framework::NoAction,
                            .reserved6 = framework::NoAction,
                            .createDefault = sorvik::CreateDefaultInstance,
                            .createAndLoad = sorvik::LoadInstance,
                            .saveParameters = sorvik::SaveInstance,
                            .closeInstance = framework::NoAction,
                            .showSheet = sorvik::pages::ShowSheet,
                        })
