// SaveParameters runs inside one batch of parameter writes: the result is -1
// when the parameter file could not take them, whatever the driver's handler
// answered; the same for every driver, through the framework.
#include <gtest/gtest.h>

#include <string>

#include "framework/driver.h"
#include "framework/parameter_store.h"
#include "test_host.h"
#include "testdrv.h"

namespace {

TEST(SaveBatch, AFileThatCannotBeWrittenMakesTheSaveFail) {
    framework::LibraryLoaded(nullptr);
    testsupport::TestHost host({.words = 16});
    const std::string good = host.Dir().File("project.ini");
    const std::string unwritable = host.Dir().File("no_such_dir/project.ini");
    framework::DriverSlot slot{};
    auto call = [&](uint32_t command, const std::string& file) {
        return DriverEntry(4, command, host.context(), &slot, file.c_str());
    };
    ASSERT_EQ(call(framework::CreateDefault, good), testdrv::kCreateDefault);

    // The handler writes its key and answers its id, unchanged on success.
    EXPECT_EQ(call(framework::SaveParameters, good), testdrv::kSaveParameters);
    EXPECT_NE(testsupport::ReadText(good).find("testdrv_pc32_saved_4=4"), std::string::npos);

    EXPECT_EQ(call(framework::SaveParameters, unwritable), -1);
    EXPECT_EQ(host.Word(testdrv::kWordHandler), testdrv::kSaveParameters);  // it did run

    // The next save starts afresh.
    EXPECT_EQ(call(framework::SaveParameters, good), testdrv::kSaveParameters);
    EXPECT_EQ(call(framework::Close, good), testdrv::kCloseInstance);
}

TEST(SaveBatch, WritesOutsideASaveReportThemselvesOnly) {
    testsupport::TempDir dir;
    const std::string unwritable = dir.File("no_such_dir/project.ini");
    testsupport::UseParameterFile(unwritable.c_str());
    EXPECT_FALSE(framework::WriteString("k", "1"));
    EXPECT_EQ(framework::WriteInt("k_", 1, 2), 0);  // always 0, whatever the file does
    {
        framework::ParameterWriteBatch batch;
        EXPECT_EQ(framework::WriteInt("k_", 1, 2), 0);
        EXPECT_FALSE(batch.End());
    }
    const std::string good = dir.File("good.ini");
    testsupport::UseParameterFile(good.c_str());
    framework::ParameterWriteBatch batch;
    EXPECT_TRUE(framework::WriteString("k", "1"));
    EXPECT_TRUE(batch.End());
    EXPECT_EQ(testsupport::ReadText(good), "[halbrun_drvio]\r\nk=1\r\n");
}

}  // namespace
