// platform/profile.h against the table of profile_cases.h, on both targets
// (natively our own INI layer, on Windows and under Wine the Win32 calls),
// plus a few sequences that a single row cannot show.
#include "platform/profile.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "profile_cases.h"
#include "profile_files.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;
using platform::ProfileReadString;
using platform::ProfileWriteString;
using profile_cases::Case;
using profile_cases::Op;

namespace {

class Profile : public ProfileFiles {
protected:
    // Reads into a 256-byte buffer, so size must not exceed 256. It also checks that the returned
    // count equals the strlen of the text read.
    static std::string Read(const char* section, const char* key, const char* def,
                            const std::string& path, uint32_t size = 256) {
        char buffer[256];
        uint32_t length = ProfileReadString(section, key, def, buffer, size, path.c_str());
        EXPECT_EQ(length, std::strlen(buffer));
        return buffer;
    }
};

std::string Shown(const char* text) { return text == nullptr ? "<none>" : text; }

TEST_F(Profile, CaseTable) {
    int index = 0;
    for (const Case& c : profile_cases::kCases) {
        SCOPED_TRACE(c.name);
        // Each row gets its own file name, so no row sees what an earlier row wrote.
        std::string path = Path("case" + std::to_string(index++) + ".ini");
        if (c.initial != nullptr) Put(path, c.initial);

        if (c.op == Op::Read) {
            char buffer[300];
            // The '#' fill makes any byte written past the size limit visible at buffer[c.size].
            std::memset(buffer, '#', sizeof buffer);
            uint32_t length =
                ProfileReadString(c.section, c.key, c.value, buffer, c.size, path.c_str());
            EXPECT_EQ(length, c.length);
            EXPECT_EQ(std::string(buffer, std::min<size_t>(std::strlen(buffer), c.size)),
                      c.expected);
            EXPECT_EQ(buffer[c.size], '#') << "wrote past the buffer";
            // A read must neither create a missing file nor alter an existing one.
            std::optional<std::string> after = Get(path);
            if (c.initial == nullptr) {
                EXPECT_FALSE(after.has_value()) << "a read created the file";
            } else {
                EXPECT_EQ(after.value_or("<none>"), c.initial) << "a read changed the file";
            }
        } else {
            // A null value is how ProfileWriteString is asked to delete the key. Delete rows
            // expect true even when there was nothing to delete.
            const char* value = c.op == Op::Delete ? nullptr : c.value;
            EXPECT_TRUE(ProfileWriteString(c.section, c.key, value, path.c_str()));
            std::optional<std::string> after = Get(path);
            EXPECT_EQ(after.value_or("<none>"), Shown(c.file));
        }
    }
}

TEST_F(Profile, KeysOfASectionInFileOrder) {
    const std::string path = Path("keys.ini");
    Put(path,
        "[first]\r\nz=1\r\n[Drv]\r\nb_key=1\r\n; a comment\r\nA_Key = 2\r\nbare line\r\n"
        ";c=3\r\nempty=\r\n");
    // Keys come back in file order and in their own case, only from the named section, which is
    // matched case-insensitively. The comment, the bare line and ";c=3" give no key, "A_Key = 2"
    // comes back without blanks, and a key with an empty value is still listed.
    EXPECT_EQ(platform::ProfileReadKeys("drv", path.c_str()),
              (std::vector<std::string>{"b_key", "A_Key", "empty"}));
    EXPECT_TRUE(platform::ProfileReadKeys("none", path.c_str()).empty());
    EXPECT_TRUE(platform::ProfileReadKeys("drv", Path("missing.ini").c_str()).empty());
}

TEST_F(Profile, ZeroSizeLeavesBufferAlone) {
    std::string path = Path("z.ini");
    Put(path, "[a]\r\nk=1\r\n");
    char buffer[4] = {'#', '#', '#', '#'};
    // With size 0 nothing is written, not even a terminating NUL, and the result is 0.
    EXPECT_EQ(ProfileReadString("a", "k", "d", buffer, 0, path.c_str()), 0u);
    EXPECT_EQ(buffer[0], '#');
}

TEST_F(Profile, WriteThenReadBack) {
    std::string path = Path("rw.ini");
    ASSERT_TRUE(ProfileWriteString("halbrun_drvio", "sorvik_pc32_wd_3", "500", path.c_str()));
    ASSERT_TRUE(ProfileWriteString("halbrun_drvio", "tavrin_pc32_numescl_3_0", "17", path.c_str()));
    // The value's leading blanks are cut when it is written, and the quotes are stripped when it
    // is read, so the read below gets q v.
    ASSERT_TRUE(
        ProfileWriteString("halbrun_drvio", "sorvik_pc32_wd_3", "  \"q v\" ", path.c_str()));
    EXPECT_EQ(Read("HALBRUN_DRVIO", "sorvik_pc32_wd_3", "NU", path), "q v");
    EXPECT_EQ(Read("halbrun_drvio", "tavrin_pc32_numescl_3_0", "NU", path), "17");
    // A null value deletes the key. The file is rewritten with CRLF and keeps the other key.
    ASSERT_TRUE(ProfileWriteString("halbrun_drvio", "sorvik_pc32_wd_3", nullptr, path.c_str()));
    EXPECT_EQ(Read("halbrun_drvio", "sorvik_pc32_wd_3", "NU", path), "NU");
    EXPECT_EQ(Get(path).value_or(""), "[halbrun_drvio]\r\ntavrin_pc32_numescl_3_0=17\r\n");
}

TEST_F(Profile, ExternalChangeSeenAtNextCall) {
    std::string path = Path("ext.ini");
    Put(path, "[a]\r\nk=1\r\n");
    EXPECT_EQ(Read("a", "k", "d", path), "1");
    Put(path, "[a]\r\nk=2\r\n");  // same size, same file, same instant
    EXPECT_EQ(Read("a", "k", "d", path), "2");
    fs::remove(path);
    EXPECT_EQ(Read("a", "k", "d", path), "d");
    Put(path, "[a]\r\nk=3\r\n");
    EXPECT_EQ(Read("a", "k", "d", path), "3");
    // Even after this process has written the file, a later outside replacement must be read
    // afresh, so j, written just before, is gone.
    ASSERT_TRUE(ProfileWriteString("a", "j", "4", path.c_str()));
    Put(path, "[a]\r\nk=5\r\n");
    EXPECT_EQ(Read("a", "k", "d", path), "5");
    EXPECT_EQ(Read("a", "j", "d", path), "d");
}

TEST_F(Profile, TwoFilesInTurn) {
    std::string one = Path("one.ini");
    std::string two = Path("two.ini");
    Put(one, "[a]\r\nk=1\r\n");
    Put(two, "[a]\r\nk=2\r\n");
    // Reading the two files alternately, three times over, checks that one file's content never
    // answers for the other.
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(Read("a", "k", "d", one), "1");
        EXPECT_EQ(Read("a", "k", "d", two), "2");
    }
    ASSERT_TRUE(ProfileWriteString("a", "k", "3", one.c_str()));
    EXPECT_EQ(Read("a", "k", "d", two), "2");
    // A write to one file leaves the other as it was.
    EXPECT_EQ(Read("a", "k", "d", one), "3");
}

TEST_F(Profile, WriteIntoMissingDirectoryFails) {
    std::string path = Path("no_such_dir/x.ini");
    // The missing folder is not created. The write returns false, and a later read of that path
    // falls back to the default.
    EXPECT_FALSE(ProfileWriteString("a", "k", "1", path.c_str()));
    EXPECT_EQ(Read("a", "k", "d", path), "d");
}

#ifndef _WIN32

TEST_F(Profile, BareNameIsInIniDirectory) {
    const char* old = std::getenv("TERVOLAN_INI_DIR");
    std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
    ::setenv("TERVOLAN_INI_DIR", dir_.c_str(), 1);
    Put(Path("TERVOLAN.INI"), "[GENERAL]\r\nTERVOLANDIR=/opt/tervolan\r\n");
    char buffer[256];
    // 13 is the length of the stored TERVOLANDIR value.
    EXPECT_EQ(ProfileReadString("GENERAL", "TERVOLANDIR", "NU", buffer, 256, "TERVOLAN.INI"), 13u);
    EXPECT_STREQ(buffer, "/opt/tervolan");
    // A write to a bare name that does not exist yet creates that file in the same folder.
    EXPECT_TRUE(ProfileWriteString("GENERAL", "other", "1", "fresh.ini"));
    EXPECT_EQ(Get(Path("fresh.ini")).value_or(""), "[GENERAL]\r\nother=1\r\n");
    if (saved) {
        ::setenv("TERVOLAN_INI_DIR", saved->c_str(), 1);
    } else {
        ::unsetenv("TERVOLAN_INI_DIR");
    }
}

TEST_F(Profile, WriteKeepsLinkModeAndLeavesNoTemporary) {
    std::string real = Path("real.ini");
    std::string link = Path("link.ini");
    Put(real, "[a]\nk=1\n");
    ::chmod(real.c_str(), 0640);
    fs::create_symlink(real, link);
    // Writing through a link must change the target, leave the link a link and keep the target's
    // 0640 mode. It must also leave only the two entries in the folder, so no temporary file
    // remains.
    ASSERT_TRUE(ProfileWriteString("a", "k", "2", link.c_str()));
    EXPECT_TRUE(fs::is_symlink(link));
    EXPECT_EQ(Get(real).value_or(""), "[a]\r\nk=2\r\n");
    struct stat info {};
    ASSERT_EQ(::stat(real.c_str(), &info), 0);
    // 07777 keeps the permission and special bits and drops the file-type bits.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    int files = 0;
    for (const auto& entry : fs::directory_iterator(dir_)) {
        (void)entry;
        ++files;
    }
    EXPECT_EQ(files, 2);
}

TEST_F(Profile, ManyKeysStayQuick) {
    std::string path = Path("big.ini");
    std::string text = "[halbrun_drvio]\r\n";
    for (int i = 0; i < 3000; ++i) {
        text += "corvane_pc32_read_0_" + std::to_string(i) + "=" + std::to_string(i * 7) + "\r\n";
    }
    Put(path, text);
    auto start = std::chrono::steady_clock::now();
    char buffer[100];
    for (int i = 0; i < 3000; ++i) {
        std::string key = "corvane_pc32_read_0_" + std::to_string(i);
        // The returned length sizes the string, so both the length and the text are compared. Each
        // value is i*7, so key 3 holds 21.
        ASSERT_EQ(std::string(buffer, ProfileReadString("halbrun_drvio", key.c_str(), "NU", buffer,
                                                        100, path.c_str())),
                  std::to_string(i * 7));
    }
    auto elapsed = std::chrono::steady_clock::now() - start;
    // 3000 lookups in one 3000-key section must finish within two seconds.
    EXPECT_LT(elapsed, std::chrono::seconds(2));
}

#endif

}  // namespace
