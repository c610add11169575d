// SaveParameters runs inside one batch of parameter writes: the result is -1
// when the parameter file could not take them, whatever the driver's handler
// answered; the same for every driver, through the framework.
#include <gtest/gtest.h>

#include <string>

#include "framework/driver.h"
#include "framework/parameter_store.h"
#include "test_support.h"
#include "testdrv.h"

namespace {

TEST(SaveBatch, AFileThatCannotBeWrittenMakesTheSaveFail) {
    framework::LibraryLoaded(nullptr);
    fwtest::FakeHost host;
    fwtest::TempDir dir;
    const std::string good = dir.File("project.ini");
    const std::string unwritable = dir.File("no_such_dir/project.ini");
    framework::DriverSlot slot{};
    ASSERT_EQ(DriverEntry(4, framework::CreateDefault, &host.context, &slot, good.c_str()),
              testdrv::kCreateDefault);

    // The handler writes its key and answers its id, unchanged on success.
    EXPECT_EQ(DriverEntry(4, framework::SaveParameters, &host.context, &slot, good.c_str()),
              testdrv::kSaveParameters);
    EXPECT_NE(fwtest::ReadText(good).find("testdrv_pc32_saved_4=4"), std::string::npos);

    EXPECT_EQ(DriverEntry(4, framework::SaveParameters, &host.context, &slot, unwritable.c_str()),
              -1);
    EXPECT_EQ(host.words[testdrv::kWordHandler], testdrv::kSaveParameters);  // it did run

    // The next save starts afresh.
    EXPECT_EQ(DriverEntry(4, framework::SaveParameters, &host.context, &slot, good.c_str()),
              testdrv::kSaveParameters);
    EXPECT_EQ(DriverEntry(4, framework::Close, &host.context, &slot, good.c_str()),
              testdrv::kCloseInstance);
}

TEST(SaveBatch, WritesOutsideASaveReportThemselvesOnly) {
    fwtest::TempDir dir;
    const std::string unwritable = dir.File("no_such_dir/project.ini");
    fwtest::UseParameterFile(unwritable.c_str());
    EXPECT_FALSE(framework::WriteString("k", "1"));
    EXPECT_EQ(framework::WriteInt("k_", 1, 2), 0);  // always 0, whatever the file does
    {
        framework::ParameterWriteBatch batch;
        EXPECT_EQ(framework::WriteInt("k_", 1, 2), 0);
        EXPECT_FALSE(batch.End());
    }
    const std::string good = dir.File("good.ini");
    fwtest::UseParameterFile(good.c_str());
    framework::ParameterWriteBatch batch;
    EXPECT_TRUE(framework::WriteString("k", "1"));
    EXPECT_TRUE(batch.End());
    EXPECT_EQ(fwtest::ReadText(good), "[halbrun_drvio]\r\nk=1\r\n");
}

}  // namespace
