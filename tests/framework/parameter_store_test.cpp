// The parameter store and the help path.
#include "framework/parameter_store.h"

#include <gtest/gtest.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>

#include "framework/driver.h"
#include "test_host.h"

namespace {

// SetUp resets framework state through LibraryLoaded(nullptr) and then points the parameter store
// at project.ini in a fresh temporary directory. The file does not exist until Store or a write
// creates it.
class ParameterStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        framework::LibraryLoaded(nullptr);
        ini_ = dir_.File("project.ini");
        testsupport::UseParameterFile(ini_.c_str());
    }
    // Store replaces the whole file with the [halbrun_drvio] section header followed by the given
    // CRLF lines.
    void Store(const std::string& lines) {
        testsupport::WriteText(ini_, "[halbrun_drvio]\r\n" + lines);
    }

    testsupport::TempDir dir_;
    std::string ini_;
};

// value is what ReadInt must leave in its out-parameter. result is its return: 1 when parsed, 0
// when absent (the default is used), and -1 when present but unusable.
struct ReadCase {
    const char* line;  // the stored line for key k, or nullptr: absent
    int32_t value;
    int32_t result;
};

// Rows with result -1 still expect 55, so the default is stored on failure too. After optional
// blanks and a sign, leading digits are parsed and anything after them is ignored; values beyond
// int32 saturate.
TEST_F(ParameterStoreTest, ReadIntTable) {
    const ReadCase cases[] = {
        {nullptr, 55, 0},  // absent: default
        {"k=NU", 55, 0},   // the absent marker
        {"k=nu", 55, -1},  // case-sensitive
        {"k=Nu", 55, -1},
        {"k=NU1", 55, -1},     // not exactly "NU"
        {"k=\" 42\"", 42, 1},  // a blank before the number (quotes keep it)
        {"k= 42", 42, 1},      // (the INI layer trims it anyway)
        {"k=\"\t 42\"", 42, 1},
        {"k=12abc", 12, 1},
        {"k=-7", -7, 1},
        {"k=+9", 9, 1},
        {"k=0", 0, 1},
        {"k=", 55, -1},  // present, empty
        {"k=abc", 55, -1},
        {"k=-", 55, -1},
        {"k=- 7", 55, -1},
        {"k=\" \"", 55, -1},
        {"k=2147483647", INT32_MAX, 1},
        {"k=-2147483648", INT32_MIN, 1},
        {"k=99999999999", INT32_MAX, 1},  // saturates
        {"k=-99999999999", INT32_MIN, 1},
        {"k=0x10", 0, 1},  // "%d" stops at the x
        {"k=1,2,3", 1, 1},
    };
    for (const ReadCase& c : cases) {
        // Absent rows store a different key, so the file exists but k does not.
        Store(c.line != nullptr ? std::string(c.line) + "\r\n" : std::string("other=1\r\n"));
        // The sentinel 123456 shows that ReadInt writes value in every case.
        int32_t value = 123456;
        EXPECT_EQ(framework::ReadInt("k", &value, 55), c.result)
            << (c.line != nullptr ? c.line : "(absent)");
        EXPECT_EQ(value, c.value) << (c.line != nullptr ? c.line : "(absent)");
    }
}

// 99 zeros and a 7 make 100 characters. A 100-byte buffer keeps 99 of them plus the terminator, so
// the 7 is cut off and the value is 0. With 98 zeros, the 7 is the 99th character and is read.
TEST_F(ParameterStoreTest, ReadIntSeesAtMost99Characters) {
    // 99 zeros then a 7: the 100-byte buffer holds the zeros only.
    Store("k=" + std::string(99, '0') + "7\r\n");
    int32_t value = -1;
    EXPECT_EQ(framework::ReadInt("k", &value, 5), 1);
    EXPECT_EQ(value, 0);
    Store("k=" + std::string(98, '0') + "7\r\n");
    EXPECT_EQ(framework::ReadInt("k", &value, 5), 1);
    EXPECT_EQ(value, 7);
}

// Only the section matching halbrun_drvio, compared without case, is searched, so k=1 under
// [other] is ignored and K matches k.
TEST_F(ParameterStoreTest, ReadIntUsesTheSectionAndKeyCaseInsensitively) {
    testsupport::WriteText(ini_, "[other]\r\nk=1\r\n[HALBRUN_DRVIO]\r\nK=2\r\n");
    int32_t value = 0;
    EXPECT_EQ(framework::ReadInt("k", &value, 0), 1);
    EXPECT_EQ(value, 2);
}

// The file was never written, so every key reads as absent.
TEST_F(ParameterStoreTest, MissingFileReadsAsEmpty) {
    int32_t value = 0;
    EXPECT_EQ(framework::ReadInt("k", &value, 31), 0);
    EXPECT_EQ(value, 31);
}

// With no file set, reads give their defaults. WriteInt still returns 0 and WriteString returns
// false. ReadString copies the default and returns its length, 2.
TEST_F(ParameterStoreTest, NoParameterFileYet) {
    testsupport::UseParameterFile(nullptr);
    int32_t value = 0;
    EXPECT_EQ(framework::ReadInt("k", &value, 31), 0);
    EXPECT_EQ(value, 31);
    EXPECT_EQ(framework::WriteInt("k_", 1, 2), 0);
    EXPECT_FALSE(framework::WriteString("k", "v"));
    char text[8];
    EXPECT_EQ(framework::ReadString("k", "NU", text, sizeof(text)), 2u);
    EXPECT_STREQ(text, "NU");
}

// The key is the prefix followed by the number in decimal: 3 gives sorvik_pc32_wd_3, and -1 gives
// x_-1. The section is created when it is missing.
TEST_F(ParameterStoreTest, WriteIntKeyShape) {
    EXPECT_EQ(framework::WriteInt("sorvik_pc32_wd_", 3, 500), 0);
    const std::string text = testsupport::ReadText(ini_);
    EXPECT_NE(text.find("[halbrun_drvio]"), std::string::npos) << text;
    EXPECT_NE(text.find("sorvik_pc32_wd_3=500"), std::string::npos) << text;
    int32_t value = 0;
    EXPECT_EQ(framework::ReadInt("sorvik_pc32_wd_3", &value, 0), 1);
    EXPECT_EQ(value, 500);

    EXPECT_EQ(framework::WriteInt("x_", -1, -20), 0);
    EXPECT_NE(testsupport::ReadText(ini_).find("x_-1=-20"), std::string::npos);
    // Rewriting replaces the value.
    EXPECT_EQ(framework::WriteInt("sorvik_pc32_wd_", 3, 7), 0);
    EXPECT_EQ(framework::ReadInt("sorvik_pc32_wd_3", &value, 0), 1);
    EXPECT_EQ(value, 7);
}

// The parent directory does not exist. WriteInt returns 0 regardless, while WriteString reports
// the failure.
TEST_F(ParameterStoreTest, WriteIntAlwaysReturnsZero) {
    const std::string unwritable = dir_.File("no-such-dir") + "/sub/project.ini";
    testsupport::UseParameterFile(unwritable.c_str());
    EXPECT_EQ(framework::WriteInt("k_", 1, 2), 0);
    EXPECT_FALSE(framework::WriteString("k_1", "2"));
}

// 97 characters plus "12" make 99, which fits a 100-byte key buffer with its terminator. Adding
// "123" makes 100, so that key is skipped entirely. A truncated key would have produced a second
// prefix+"12" entry, which the last check rules out.
TEST_F(ParameterStoreTest, WriteIntRefusesAKeyTooLongForItsBuffer) {
    const std::string prefix(97, 'p');
    EXPECT_EQ(framework::WriteInt(prefix.c_str(), 12, 1), 0);   // 99 characters: fits
    EXPECT_EQ(framework::WriteInt(prefix.c_str(), 123, 1), 0);  // 100: not written
    const std::string text = testsupport::ReadText(ini_);
    EXPECT_NE(text.find(prefix + "12=1"), std::string::npos);
    EXPECT_EQ(text.find(prefix + "123"), std::string::npos);
    EXPECT_EQ(text.find(prefix + "12=1", text.find(prefix + "12=1") + 1), std::string::npos);
}

// ReadString returns the copied length. A 5-byte buffer takes "COM3" and its terminator, returning
// 4. After DeleteKey the default comes back and the key text is gone from the file.
TEST_F(ParameterStoreTest, StringsRoundTripAndDelete) {
    EXPECT_TRUE(framework::WriteString("name_1", "COM3: 9600,N,8,1"));
    char text[100];
    EXPECT_EQ(framework::ReadString("name_1", "NU", text, sizeof(text)), 16u);
    EXPECT_STREQ(text, "COM3: 9600,N,8,1");
    char small[5];
    EXPECT_EQ(framework::ReadString("name_1", "NU", small, sizeof(small)), 4u);
    EXPECT_STREQ(small, "COM3");
    EXPECT_TRUE(framework::DeleteKey("name_1"));
    EXPECT_EQ(framework::ReadString("name_1", "NU", text, sizeof(text)), 2u);
    EXPECT_STREQ(text, "NU");
    EXPECT_EQ(testsupport::ReadText(ini_).find("name_1"), std::string::npos);
}

// Each UseParameterFile call switches the file for the calls that follow.
TEST_F(ParameterStoreTest, TheFileOfTheLatestCallIsUsed) {
    const std::string second = dir_.File("second.ini");
    testsupport::WriteText(second, "[halbrun_drvio]\r\nk=2\r\n");
    Store("k=1\r\n");
    int32_t value = 0;
    framework::ReadInt("k", &value, 0);
    EXPECT_EQ(value, 1);
    testsupport::UseParameterFile(second.c_str());
    framework::ReadInt("k", &value, 0);
    EXPECT_EQ(value, 2);
}

// --- helpPath ---

struct HelpCase {
    // prefix is written into the buffer as a terminated string before the append.
    std::string prefix;  // what FindInstallDirectory left
    const char* file;
    uint32_t size;
    std::string expected;
};

// The prefix plus the file name is kept only when it fits, with its terminator, in size. Otherwise
// the bare name is used if it fits, else the result is empty, and a null file gives empty. For
// example, 244+11=255 fits 256 but 245+11 does not; "C:\T\" plus 9 is 14, so at size 10 only the
// bare 9-character name fits, and at size 9 nothing does.
TEST(HelpPathTest, AppendHelpFilePolicy) {
    const std::string dir244 = "C:" + std::string(241, 'd') + "\\";  // 244 characters
    const HelpCase cases[] = {
        {"", "GRL40.HLP", 256, "GRL40.HLP"},
        {"C:\\TERVOLAN\\", "GRL40.HLP", 256, "C:\\TERVOLAN\\GRL40.HLP"},
        {"/opt/tervolan\\", "TAVRIN.HLP", 256, "/opt/tervolan\\TAVRIN.HLP"},
        // 244 + 11 = 255 characters: fits with its terminator
        {dir244, "CORVANE.HLP", 256, dir244 + "CORVANE.HLP"},
        // one more: the bare name, never a cut path
        {dir244 + "x", "CORVANE.HLP", 256, "CORVANE.HLP"},
        {"C:\\T\\", "GRL40.HLP", 10, "GRL40.HLP"},
        {"C:\\T\\", "GRL40.HLP", 9, ""},  // not even the bare name fits
        {"C:\\T\\", nullptr, 256, ""},
    };
    for (const HelpCase& c : cases) {
        char path[300];
        // Filling with 'z' beyond the prefix's terminator makes a missing terminator visible.
        std::memset(path, 'z', sizeof(path));
        std::memcpy(path, c.prefix.c_str(), c.prefix.size() + 1);
        framework::AppendHelpFile(path, c.size, c.file);
        EXPECT_EQ(std::string(path), c.expected) << c.prefix << " + " << (c.file ? c.file : "null");
        EXPECT_LT(std::strlen(path), c.size);
    }
}

// None of the 8 bytes is a terminator; the result is the bare name, never bytes appended to the
// unterminated prefix.
TEST(HelpPathTest, AppendToAnUnterminatedPrefix) {
    char path[8];
    std::memset(path, 'x', sizeof(path));
    framework::AppendHelpFile(path, sizeof(path), "A.HLP");
    EXPECT_STREQ(path, "A.HLP");
}

// The result depends on the machine's own file, so both outcomes are accepted, each with its exact
// shape.
TEST(HelpPathTest, FindInstallDirectoryLeavesADirectoryOrNothing) {
    // Whatever the system's TERVOLAN.INI says: "<dir>\" and 0, or "" and -1.
    char path[framework::kHelpPathSize];
    const int32_t r = framework::FindInstallDirectory(path, sizeof(path));
    if (r == 0) {
        ASSERT_GT(std::strlen(path), 1u);
        EXPECT_EQ(path[std::strlen(path) - 1], '\\');
    } else {
        EXPECT_EQ(r, -1);
        EXPECT_STREQ(path, "");
    }
}

#if !defined(_WIN32)
// Natively the bare name "TERVOLAN.INI" is looked up in $TERVOLAN_INI_DIR.
// (Under Wine it would be the prefix's Windows directory, which the tests do
// not write into.)
class InstallDirectoryTest : public ::testing::Test {
protected:
    // Any existing TERVOLAN_INI_DIR is saved and then pointed at the temporary directory, so
    // lookups read this test's TERVOLAN.INI. TearDown restores the variable and resets framework
    // state, so a HelpPath computed here does not carry over to later tests.
    void SetUp() override {
        const char* old = std::getenv("TERVOLAN_INI_DIR");
        hadOld_ = old != nullptr;
        if (hadOld_) old_ = old;
        setenv("TERVOLAN_INI_DIR", dir_.Path().c_str(), 1);
        hostIni_ = dir_.File("TERVOLAN.INI");
    }
    void TearDown() override {
        if (hadOld_) {
            setenv("TERVOLAN_INI_DIR", old_.c_str(), 1);
        } else {
            unsetenv("TERVOLAN_INI_DIR");
        }
        framework::LibraryLoaded(nullptr);
    }
    // The directory is written as the TERVOLANDIR key of [GENERAL].
    void Install(const std::string& directory) {
        testsupport::WriteText(hostIni_, "[GENERAL]\r\nTERVOLANDIR=" + directory + "\r\n");
    }

    testsupport::TempDir dir_;
    std::string hostIni_;
    bool hadOld_ = false;
    std::string old_;
};

// A backslash is appended even to a POSIX-style directory. LibraryLoaded(nullptr) recomputes
// HelpPath, which adds TESTDRV.HLP.
TEST_F(InstallDirectoryTest, HelpPathIsDirectoryBackslashFile) {
    Install("/opt/tervolan");
    char path[framework::kHelpPathSize];
    EXPECT_EQ(framework::FindInstallDirectory(path, sizeof(path)), 0);
    EXPECT_STREQ(path, "/opt/tervolan\\");
    framework::LibraryLoaded(nullptr);
    EXPECT_STREQ(framework::HelpPath(), "/opt/tervolan\\TESTDRV.HLP");
}

TEST_F(InstallDirectoryTest, MissingKeyGivesTheBareName) {
    testsupport::WriteText(hostIni_, "[GENERAL]\r\nOTHER=1\r\n");
    char path[framework::kHelpPathSize];
    EXPECT_EQ(framework::FindInstallDirectory(path, sizeof(path)), -1);
    EXPECT_STREQ(path, "");
    framework::LibraryLoaded(nullptr);
    EXPECT_STREQ(framework::HelpPath(), "TESTDRV.HLP");
}

TEST_F(InstallDirectoryTest, MissingFileGivesTheBareName) {
    framework::LibraryLoaded(nullptr);
    EXPECT_STREQ(framework::HelpPath(), "TESTDRV.HLP");
}

// A value of "NU" and an empty value are handled the same way as a missing key.
TEST_F(InstallDirectoryTest, NuAndEmptyCountAsMissing) {
    for (const char* value : {"NU", ""}) {
        Install(value);
        char path[framework::kHelpPathSize];
        EXPECT_EQ(framework::FindInstallDirectory(path, sizeof(path)), -1) << value;
        EXPECT_STREQ(path, "");
        framework::LibraryLoaded(nullptr);
        EXPECT_STREQ(framework::HelpPath(), "TESTDRV.HLP");
    }
}

// Worked sizes against 256 bytes: 243+1+11=255 fits; 244 gives 256, so the bare name is used; 254
// plus "\" gives 255, so the directory is found but the file name no longer fits; 255 plus "\"
// gives 256, so even the directory fails with -1.
TEST_F(InstallDirectoryTest, TooLongADirectoryGivesTheBareName) {
    // 243 + "\" + "TESTDRV.HLP" = 255 characters: fits.
    const std::string fits = "/" + std::string(242, 'd');
    Install(fits);
    framework::LibraryLoaded(nullptr);
    EXPECT_EQ(std::string(framework::HelpPath()), fits + "\\TESTDRV.HLP");
    // One more character: the bare name rather than a cut path.
    Install(fits + "e");
    framework::LibraryLoaded(nullptr);
    EXPECT_STREQ(framework::HelpPath(), "TESTDRV.HLP");
    // 254 characters: "<dir>\" still fits in 256 bytes, the file no longer.
    Install("/" + std::string(253, 'd'));
    char path[framework::kHelpPathSize];
    EXPECT_EQ(framework::FindInstallDirectory(path, sizeof(path)), 0);
    EXPECT_EQ(std::strlen(path), 255u);
    framework::LibraryLoaded(nullptr);
    EXPECT_STREQ(framework::HelpPath(), "TESTDRV.HLP");
    // 255 characters, the longest the 256-byte read gives: "<dir>\" cannot fit.
    Install("/" + std::string(254, 'd'));
    EXPECT_EQ(framework::FindInstallDirectory(path, sizeof(path)), -1);
    EXPECT_STREQ(path, "");
    framework::LibraryLoaded(nullptr);
    EXPECT_STREQ(framework::HelpPath(), "TESTDRV.HLP");
}
#endif

}  // namespace
