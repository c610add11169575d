// sheetdemo: a driver with nothing to exchange and one configuration sheet
// (demo_pages.h), built as a library like the real drivers so that the sheet
// shell is proven through the real resources and, on Windows, the real
// property sheet.
#include "demo_pages.h"
#include "framework/driver.h"

FRAMEWORK_DEFINE_DRIVER(8, 0, 2, "SHEETDEMO.HLP",
                        {
                            .startRun = framework::NoAction,
                            .stopRun = framework::NoAction,
                            .clearOutputs = framework::NoAction,
                            .preRead = framework::NoAction,
                            .readInputs = framework::NoAction,
                            .writeOutputs = framework::NoAction,
                            .reserved5 = framework::NoAction,
                            .reserved6 = framework::NoAction,
                            .createDefault = framework::NoAction,
                            .createAndLoad = framework::NoAction,
                            .saveParameters = framework::NoAction,
                            .closeInstance = framework::NoAction,
                            .showSheet = sheetdemo::ShowSheet,
                        })
