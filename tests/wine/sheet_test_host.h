// What every Wine sheet test shares around its remote control: the driver
// and screenshot folder named on the command line, and a fixture that loads
// the driver into the reference host over a parameter file of its own and
// reads back what the sheet stored.
//   <test>.exe <driver.dio> [<screenshot folder>]
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>

#include "refhost/driver_library.h"
#include "refhost/host.h"
#include "temp_dir.h"

namespace winesheet {

// The driver library and the screenshot folder ("" for none) of the run.
const std::string& DriverPath();
const std::string& ScreenshotFolder();

// main() of a Wine sheet test: reads the two arguments, runs the tests.
int SheetTestMain(int argc, char** argv);

class SheetTestHost : public ::testing::Test {
protected:
    // Loads the driver, writes the parameter file and makes the host over it
    // (config's parameter file is set here); the instance is then created by
    // create (CreateAndLoad or CreateDefault), which must answer 0.
    void OpenHost(uint32_t instance, const std::string& parameters, refhost::HostConfig config,
                  uint32_t create, refhost::CardBus* bus = nullptr);
    void TearDown() override;

    // The stored text of a key of the parameter file ("absent" when it has none).
    std::string Stored(const char* key) const;

    testsupport::TempDir dir_;
    std::string ini_ = dir_.File("project.ini");
    refhost::DriverLibrary library_;
    std::unique_ptr<refhost::Host> host_;
    uint32_t instance_ = 0;
};

}  // namespace winesheet
