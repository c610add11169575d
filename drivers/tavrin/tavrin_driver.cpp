// The tavrin library's description for the framework: its record, its table
// and the handler of each command.
#include "exchange_cycle.h"
#include "framework/driver.h"
#include "instance_settings.h"
#include "tavrin_instance.h"

namespace {

// The configuration pages are not part of this build: the sheet cannot open.
int32_t ShowSheet(framework::WindowHandle, framework::SheetContext*, uint32_t) { return -1; }

}  // namespace

FRAMEWORK_DEFINE_DRIVER(tavrin::kRecordSize, tavrin::kNumberOffset, tavrin::kCapacity, "TAVRIN.HLP",
                        {
                            tavrin::StartExchange,
                            tavrin::StopExchange,
                            tavrin::ClearOutputsStep,
                            framework::NoAction,
                            tavrin::ReadInputsStep,
                            tavrin::WriteOutputsStep,
                            framework::NoAction,
                            framework::NoAction,
                            tavrin::CreateDefaultInstance,
                            tavrin::LoadInstance,
                            tavrin::SaveInstance,
                            tavrin::CloseInstance,
                            ShowSheet,
                        })
