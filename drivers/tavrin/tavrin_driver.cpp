// The tavrin library's description for the framework: its record, its table
// and the handler of each command.
#include "exchange_cycle.h"
#include "framework/driver.h"
#include "instance_settings.h"
#include "pages/tavrin_sheet.h"
#include "tavrin_instance.h"

// Registers the record size, the instance-number offset, a capacity of 10 instances and the help
// file, with one handler per framework command. The start, stop and three per-cycle steps go to
// tavrin's exchange functions; creation, loading, saving and closing go to the instance functions;
// the sheet goes to ShowSheet. Commands with nothing to do get framework::NoAction.
FRAMEWORK_DEFINE_DRIVER(tavrin::kRecordSize, tavrin::kNumberOffset, tavrin::kCapacity, "TAVRIN.HLP",
                        {
                            .startRun = tavrin::StartExchange,
                            .stopRun = tavrin::StopExchange,
                            .clearOutputs = tavrin::ClearOutputsStep,
                            .preRead = framework::NoAction,
                            .readInputs = tavrin::ReadInputsStep,
                            .writeOutputs = tavrin::WriteOutputsStep,
                            .reserved5 = framework::NoAction,
                            .reserved6 = framework::NoAction,
                            .createDefault = tavrin::CreateDefaultInstance,
                            .createAndLoad = tavrin::LoadInstance,
                            .saveParameters = tavrin::SaveInstance,
                            .closeInstance = tavrin::CloseInstance,
                            .showSheet = tavrin::pages::ShowSheet,
                        })
