// Batches of profile writes (platform/profile.h) on both targets: every write
// in a batch has the effect it has alone, and the end of the batch says
// whether all of them reached the file. Natively the file is rewritten once,
// at the end; files held in memory (profile_memory.h) take the same path.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/profile.h"
#include "profile_cases.h"
#include "profile_files.h"

#ifndef _WIN32
#include "platform/profile_memory.h"
#endif

namespace fs = std::filesystem;
using platform::ProfileReadString;
using platform::ProfileWriteString;

namespace {

class ProfileBatch : public ProfileFiles {
protected:
    static std::string Read(const char* section, const char* key, const std::string& path) {
        char buffer[256];
        const uint32_t length = ProfileReadString(section, key, "NU", buffer, 256, path.c_str());
        return std::string(buffer, length);
    }
};

TEST_F(ProfileBatch, EachWriteOfTheCaseTableAloneInABatch) {
    int index = 0;
    for (const profile_cases::Case& c : profile_cases::kCases) {
        if (c.op == profile_cases::Op::Read) continue;
        SCOPED_TRACE(c.name);
        const std::string path = Path("case" + std::to_string(index++) + ".ini");
        if (c.initial != nullptr) Put(path, c.initial);
        platform::ProfileBeginBatch();
        const char* value = c.op == profile_cases::Op::Delete ? nullptr : c.value;
        EXPECT_TRUE(ProfileWriteString(c.section, c.key, value, path.c_str()));
        EXPECT_TRUE(platform::ProfileEndBatch());
        EXPECT_EQ(Get(path).value_or("<none>"), c.file == nullptr ? "<none>" : c.file);
    }
}

// Names and values of every shape the line format has trouble with: blanks
// at either end, line ends, '=' and '[' in names, quotes, duplicates in other
// case, sections deleted whole.
TEST_F(ProfileBatch, ASequenceGivesWhatTheSameWritesGiveOneByOne) {
    const char* sections[] = {"a", "A", " b ", "c]", "\xC9t\xE9"};
    const char* keys[] = {
        "k", "K", " k2 ", "x=y", "[z", "[q]", "line\nbreak", "", "long_key_name_7", "k3"};
    const char* values[] = {"1",        " 1",     "1 ",        "v w", "\"q v\"", "",     "x=y",
                            "a\r\nb=c", "\t\x1a", "\xE9t\xE9", ";c",  "  lead",  nullptr};
    const std::string one = Path("one.ini");
    const std::string batched = Path("batched.ini");
    const std::string initial = "; comment\r\n[a]\r\nk=0\r\n[A]\r\nk3=dup\r\n[other]\r\nx=1\r\n";
    struct Call {
        const char* section;
        const char* key;
        const char* value;
        const char* asked;  // the key read back after the write
    };
    for (uint32_t seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 random(seed);
        std::vector<Call> calls;
        for (int step = 0; step < 80; ++step) {
            Call call{sections[random() % std::size(sections)], keys[random() % std::size(keys)],
                      values[random() % std::size(values)], keys[random() % std::size(keys)]};
            if (random() % 25 == 0) call.key = nullptr;  // the whole section
            calls.push_back(call);
        }
        // In one batch first (no other file in between), then one by one.
        Put(batched, initial);
        std::vector<bool> results;
        std::vector<std::string> reads;
        platform::ProfileBeginBatch();
        for (const Call& c : calls) {
            results.push_back(ProfileWriteString(c.section, c.key, c.value, batched.c_str()));
            reads.push_back(Read(c.section, c.asked, batched));
        }
        EXPECT_TRUE(platform::ProfileEndBatch());
        Put(one, initial);
        for (size_t i = 0; i < calls.size(); ++i) {
            const Call& c = calls[i];
            ASSERT_EQ(ProfileWriteString(c.section, c.key, c.value, one.c_str()), results[i]);
            ASSERT_EQ(Read(c.section, c.asked, one), reads[i])
                << "call " << i << ": " << c.section << "/" << c.asked;
        }
        EXPECT_EQ(Get(batched), Get(one));
    }
}

TEST_F(ProfileBatch, TheEndTellsWhetherEveryWriteReachedTheFile) {
    platform::ProfileBeginBatch();
    EXPECT_TRUE(ProfileWriteString("a", "k", "1", Path("good.ini").c_str()));
    ProfileWriteString("a", "k", "1", Path("no_such_dir/x.ini").c_str());
    EXPECT_TRUE(ProfileWriteString("a", "j", "2", Path("good.ini").c_str()));
    EXPECT_FALSE(platform::ProfileEndBatch());
    EXPECT_EQ(Get(Path("good.ini")).value_or(""), "[a]\r\nk=1\r\nj=2\r\n");

    // A new batch starts clean; nested batches end with the outermost one.
    platform::ProfileBeginBatch();
    platform::ProfileBeginBatch();
    EXPECT_TRUE(ProfileWriteString("a", "k", "3", Path("good.ini").c_str()));
    EXPECT_TRUE(platform::ProfileEndBatch());
    EXPECT_TRUE(platform::ProfileEndBatch());
    EXPECT_EQ(Read("a", "k", Path("good.ini")), "3");

    // Nothing to change: no file is made.
    platform::ProfileBeginBatch();
    EXPECT_TRUE(ProfileWriteString("a", "k", nullptr, Path("none.ini").c_str()));
    EXPECT_TRUE(platform::ProfileEndBatch());
    EXPECT_FALSE(fs::exists(Path("none.ini")));
}

#ifndef _WIN32

TEST_F(ProfileBatch, NativelyTheFileIsRewrittenOnceAtTheEnd) {
    const std::string path = Path("once.ini");
    Put(path, "[halbrun_drvio]\r\nold=1\r\n");
    platform::ProfileBeginBatch();
    for (int i = 0; i < 2000; ++i) {
        const std::string key = "k_" + std::to_string(i);
        ASSERT_TRUE(ProfileWriteString("halbrun_drvio", key.c_str(), "v", path.c_str()));
    }
    // A value ending in a blank (a byte list) waits for the end as well.
    ASSERT_TRUE(ProfileWriteString("halbrun_drvio", "list", "00 1F ", path.c_str()));
    EXPECT_EQ(Read("halbrun_drvio", "list", path), "00 1F");
    EXPECT_EQ(Read("halbrun_drvio", "k_1999", path), "v");              // reads see the batch
    EXPECT_EQ(Get(path).value_or(""), "[halbrun_drvio]\r\nold=1\r\n");  // the disk does not yet
    // A call on another file writes the batch out first.
    EXPECT_EQ(Read("x", "y", Path("other.ini")), "NU");
    EXPECT_NE(Get(path).value_or("").find("k_1999=v"), std::string::npos);
    EXPECT_TRUE(ProfileWriteString("halbrun_drvio", "after", "1", path.c_str()));
    EXPECT_EQ(Get(path).value_or("").find("after=1"), std::string::npos);
    EXPECT_TRUE(platform::ProfileEndBatch());
    const std::string text = Get(path).value_or("");
    EXPECT_NE(text.find("k_0=v\r\n"), std::string::npos);
    // (its blank cut off by a later write, as when the writes go one by one)
    EXPECT_NE(text.find("list=00 1F\r\n"), std::string::npos);
    EXPECT_NE(text.find("after=1\r\n"), std::string::npos);
    int files = 0;
    for (const auto& entry : fs::directory_iterator(dir_)) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 1) << "a temporary file was left behind";
}

TEST_F(ProfileBatch, AMemoryFileGoesThroughTheSameReaderAndWriter) {
    const std::string path = Path("memory.ini");
    platform::ProfileSetMemoryFile(path.c_str(), "[a]\nk = ' v '\n[b]\nj=2");
    EXPECT_EQ(Read("A", "K", path), " v ");
    EXPECT_TRUE(ProfileWriteString("b", "new", "3", path.c_str()));
    EXPECT_EQ(platform::ProfileMemoryFileText(path.c_str()),
              "[a]\r\nk=' v '\r\n[b]\r\nj=2\r\nnew=3\r\n");
    EXPECT_FALSE(fs::exists(path));  // the disk is never touched
    platform::ProfileSetMemoryFile(path.c_str(), "[a]\r\nk=replaced\r\n");
    EXPECT_EQ(Read("a", "k", path), "replaced");
    platform::ProfileForgetMemoryFile(path.c_str());
    EXPECT_EQ(Read("a", "k", path), "NU");
    EXPECT_EQ(platform::ProfileMemoryFileText(path.c_str()), "");
}

#endif

}  // namespace
