/*
 * Keeps the driver path and screenshot folder from the command line in file-scope strings, which
 * SheetTestMain fills before any test runs. Also holds the fixture's host setup, its close and its
 * reading of the parameter file.
 */
#include "sheet_test_host.h"

#include <windows.h>

#include <cstdio>

#include "framework/host_abi.h"

namespace winesheet {
namespace {
std::string g_driver;
std::string g_shots;
}  // namespace

const std::string& DriverPath() { return g_driver; }
const std::string& ScreenshotFolder() { return g_shots; }

int SheetTestMain(int argc, char** argv) {
    ::testing::InitGoogleTest(&argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <driver.dio> [<screenshot folder>]\n", argv[0]);
        return 2;
    }
    g_driver = argv[1];
    if (argc > 2) g_shots = argv[2];
    return RUN_ALL_TESTS();
}

void SheetTestHost::OpenHost(uint32_t instance, const std::string& parameters,
                             refhost::HostConfig config, uint32_t create, refhost::CardBus* bus) {
    ASSERT_TRUE(library_.Load(g_driver)) << library_.Error();
    testsupport::WriteText(ini_, parameters);
    config.parameterFile = ini_;
    host_ = std::make_unique<refhost::Host>(library_, config, bus);
    instance_ = instance;
    ASSERT_EQ(host_->Call(instance, create).result, 0);
}

void SheetTestHost::TearDown() {
    // Closes the instance only if OpenHost got as far as creating the host.
    if (host_) host_->Call(instance_, framework::Close);
}

std::string SheetTestHost::Stored(const char* key) const {
    char text[1024];
    // Values longer than 1023 characters come back cut.
    GetPrivateProfileStringA("halbrun_drvio", key, "absent", text, sizeof text, ini_.c_str());
    return text;
}

}  // namespace winesheet
