// SaveParameters of tavrin through DriverEntry: long lists saved and loaded
// back whole (natively in one rewrite of the file), and -1 when the parameter
// file cannot be written.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "entry_lists.h"
#include "framework/driver.h"
#include "tavrin_instance.h"
#include "test_host.h"

namespace {

namespace fs = std::filesystem;

// Natively the whole list; under Wine every write is its own system call,
// each rewriting the file: a shorter list keeps the test quick there.
#ifdef _WIN32
constexpr int kRequests = 100;
#else
constexpr int kRequests = 1000;
#endif

class TavrinSave : public ::testing::Test {
protected:
    void SetUp() override {
#ifndef _WIN32
        setenv("TERVOLAN_COM_DIR", host_.Dir().Path().c_str(), 1);  // no free port to find
#endif
        framework::LibraryLoaded(nullptr);
    }
    int32_t Call(uint32_t number, uint32_t command, framework::DriverSlot& slot,
                 const std::string& file) {
        return DriverEntry(number, command, host_.context(), &slot, file.c_str());
    }
    std::string File(const std::string& name) const { return host_.Dir().File(name); }

    testsupport::TestHost host_{{.inputs = 8, .outputs = 8, .words = 64}};
};

TEST_F(TavrinSave, ALongListIsSavedAndLoadedBackWhole) {
    // Instance 3 from a file of kRequests requests, every field different.
    const std::string settings = File("settings.ini");
    {
        std::ofstream out(settings, std::ios::binary);
        out << "[halbrun_drvio]\r\ntavrin_pc32_parity_3=E\r\nhalbrun_word_3=40\r\n"
            << "tavrin_pc32_nbrequete_3=" << kRequests << "\r\n";
        const char* fields[] = {"numescl", "numfonc", "varexe",  "typevarexe",
                                "varescl", "nbvar",   "periode", "timeout"};
        for (int i = 0; i < kRequests; ++i) {
            for (int f = 0; f < 8; ++f) {
                out << "tavrin_pc32_" << fields[f] << "_3_" << i << "=" << (i * 8 + f) % 251
                    << "\r\n";
            }
        }
    }
    framework::DriverSlot first{};
    ASSERT_EQ(Call(3, framework::CreateAndLoad, first, settings), 0);

    const std::string saved = File("saved.ini");
    const auto start = std::chrono::steady_clock::now();
    ASSERT_EQ(Call(3, framework::SaveParameters, first, saved), 0);
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
#ifndef _WIN32
    // One rewrite of the file, not one per key (8.7 s when it was): a wide
    // margin over the 0.2 s aimed at, for a busy machine.
    EXPECT_LT(seconds, 2.0);
#else
    RecordProperty("save_seconds", std::to_string(seconds));
#endif

    framework::DriverSlot second{};
    ASSERT_EQ(Call(3, framework::CreateAndLoad, second, saved), 0);
    const tavrin::TavrinInstance& a = tavrin::Record(framework::InstanceAt(first.tableIndex));
    const tavrin::TavrinInstance& b = tavrin::Record(framework::InstanceAt(second.tableIndex));
    EXPECT_EQ(+b.parity, 'E');
    EXPECT_EQ(+b.errorWord, 40);
    ASSERT_EQ(tavrin::CountEntries(+b.requests), kRequests);
    const tavrin::RequestEntry* x = a.requests;
    const tavrin::RequestEntry* y = b.requests;
    for (int i = 0; x != nullptr && y != nullptr; ++i, x = x->next, y = y->next) {
        ASSERT_EQ(y->numescl, x->numescl) << i;
        ASSERT_EQ(y->numfonc, x->numfonc) << i;
        ASSERT_EQ(y->varexe, x->varexe) << i;
        ASSERT_EQ(y->typevarexe, x->typevarexe) << i;
        ASSERT_EQ(y->varescl, x->varescl) << i;
        ASSERT_EQ(y->nbvar, x->nbvar) << i;
        ASSERT_EQ(y->periode, x->periode) << i;
        ASSERT_EQ(y->timeout, x->timeout) << i;
    }
    EXPECT_EQ(Call(3, framework::Close, second, saved), 0);
    EXPECT_EQ(Call(3, framework::Close, first, saved), 0);
}

TEST_F(TavrinSave, AParameterFileThatCannotBeWrittenAnswersMinusOne) {
    framework::DriverSlot slot{};
    const std::string good = File("good.ini");
    ASSERT_EQ(Call(5, framework::CreateDefault, slot, good), 0);
    EXPECT_EQ(Call(5, framework::SaveParameters, slot, File("no_such_dir/params.ini")), -1);
    EXPECT_FALSE(fs::exists(File("no_such_dir")));
    EXPECT_EQ(Call(5, framework::SaveParameters, slot, good), 0);
    EXPECT_TRUE(fs::exists(good));
    EXPECT_EQ(Call(5, framework::Close, slot, good), 0);
}

}  // namespace
