// sorvik's settings in the parameter file (create, load with write-back,
// save all and by halves) and CheckSettings's nine checks.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "check_settings.h"
#include "framework/driver.h"
#include "framework/parameter_file.h"
#include "instance_settings.h"
#include "platform/profile.h"
#include "sorvik_rig.h"

namespace sorvik_test {
namespace {

using platform::MessageIcon;

// Stored and Store append this number to a stem, so every key ends in it: "sorvik_pc32_adr_"
// becomes "sorvik_pc32_adr_3".
constexpr uint32_t kInstance = 3;

// Concatenates group times; zero or fewer times give an empty string. For example, Repeat("00 ",
// 31) + "00" is the 95-character text of 32 zero bytes.
std::string Repeat(const char* group, int times) {
    std::string s;
    for (int i = 0; i < times; ++i) s += group;
    return s;
}

// Bytes from .. to of two records are the same.
bool SameBytes(const sorvik::SorvikInstance& a, const sorvik::SorvikInstance& b, size_t from,
               size_t to) {
    // Compares the half-open range [from, to) of the raw records, so from must not exceed to;
    // offsetof values pick out a run of fields.
    return std::memcmp(reinterpret_cast<const uint8_t*>(&a) + from,
                       reinterpret_cast<const uint8_t*>(&b) + from, to - from) == 0;
}

class SettingsTest : public ::testing::Test {
protected:
    // Reads the key from the halbrun_drvio section with "NU" as the fallback, so an absent key
    // reads as "NU". The 1024-byte buffer holds the module table's 767 characters.
    std::string Stored(const char* stem) {
        const std::string key = std::string(stem) + std::to_string(kInstance);
        char text[1024];
        platform::ProfileReadString("halbrun_drvio", key.c_str(), "NU", text, sizeof text,
                                    rig.host.ParameterFile().c_str());
        return text;
    }
    void Store(const char* stem, const std::string& value) {
        const std::string key = std::string(stem) + std::to_string(kInstance);
        ASSERT_TRUE(platform::ProfileWriteString("halbrun_drvio", key.c_str(), value.c_str(),
                                                 rig.host.ParameterFile().c_str()));
    }
    // Runs CreateAndLoad through the rig and returns the instance it filled. A nonzero result is
    // recorded, but the test still inspects the record.
    sorvik::SorvikInstance& Load() {
        EXPECT_EQ(rig.Call(kInstance, framework::CreateAndLoad), 0);
        return rig.Use(kInstance);
    }

    SorvikRig rig;
};

TEST_F(SettingsTest, CreateDefaultSetsEveryDefaultAndTouchesNoFile) {
    const sorvik::SorvikInstance& use = rig.Create(kInstance);
    EXPECT_EQ(+use.instanceNumber, kInstance);
    EXPECT_EQ(+use.usewd, 0);
    EXPECT_EQ(+use.wd, 500);
    EXPECT_EQ(+use.baud, 3);
    EXPECT_EQ(+use.adr, 0x300);
    EXPECT_EQ(+use.nbstation, 2);
    EXPECT_EQ(+use.boolinp, 0);
    EXPECT_EQ(+use.wordinp, 210);
    EXPECT_EQ(+use.wordout, 210);
    EXPECT_EQ(+use.worderr, 200);
    EXPECT_EQ(+use.active, 0);
    EXPECT_TRUE(
        platform::ProfileReadKeys("halbrun_drvio", rig.host.ParameterFile().c_str()).empty());
}

// Each absent key reads as "NU", so every field takes its default. The load then writes all twelve
// keys back in the order listed, with adr written as decimal 768 (0x300).
TEST_F(SettingsTest, LoadingAnEmptyFileTakesTheDefaultsAndWritesEveryKey) {
    const sorvik::SorvikInstance& use = Load();
    EXPECT_EQ(+use.wd, 500);
    EXPECT_EQ(+use.adr, 768);
    EXPECT_EQ(+use.worderr, 200);
    EXPECT_EQ(
        platform::ProfileReadKeys("halbrun_drvio", rig.host.ParameterFile().c_str()),
        (std::vector<std::string>{
            "sorvik_pc32_usewd_3", "sorvik_pc32_wd_3", "sorvik_pc32_baud_3", "sorvik_pc32_adr_3",
            "sorvik_pc32_nbstation_3", "sorvik_pc32_boolinp_3", "sorvik_pc32_boolout_3",
            "sorvik_pc32_wordinp_3", "sorvik_pc32_wordout_3", "sorvik_pc32_worderr_3",
            "sorvik_pc32_confstation_3", "sorvik_pc32_confmodule_3"}));
    EXPECT_EQ(Stored("sorvik_pc32_adr_"), "768");
    EXPECT_EQ(Stored("sorvik_pc32_wordout_"), "210");
    // The file format drops the blank at the end of a value.
    EXPECT_EQ(Stored("sorvik_pc32_confstation_"), Repeat("00 ", 31) + "00");
    EXPECT_EQ(Stored("sorvik_pc32_confmodule_"), Repeat("00 ", 255) + "00");
}

struct LoadCase {
    const char* name;
    const char* stem;
    std::string stored;
    // What the field holds after the load, read through the check below.
    bool (*holds)(const sorvik::SorvikInstance& use);
    std::string storedAfter;  // "" : unchanged
};

class LoadCaseTest : public SettingsTest, public ::testing::WithParamInterface<LoadCase> {};

// Stores the raw text, loads, and checks the field. The file must then keep that text unless the
// case names the repaired value.
TEST_P(LoadCaseTest, FieldAndFile) {
    const LoadCase& c = GetParam();
    Store(c.stem, c.stored);
    const sorvik::SorvikInstance& use = Load();
    EXPECT_TRUE(c.holds(use));
    EXPECT_EQ(Stored(c.stem), c.storedAfter.empty() ? c.stored : c.storedAfter);
}

// These are 32 zero bytes in 95 characters. "F0" + substr(3) below is 2 + 92 = 94 characters, and
// "F0" + substr(2) + "0" is 2 + 93 + 1 = 96. Neither is 95, so each table is dropped whole, its F0
// included, and rewritten as this text.
const std::string kZeroStations = Repeat("00 ", 31) + "00";

// A value is repaired only where no leading number can be read. " 42" reads 42 and is rewritten
// without the blank; "12abc" and "-7" are read and left alone. "abc", "NU" and "nu" fall back to
// the default, which is written back. "70000" in a 16-bit field keeps 70000 - 65536 = 4464 and
// stays in the file.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoadCaseTest,
    ::testing::Values(
        LoadCase{"NumberAfterBlank", "sorvik_pc32_wd_", " 42",
                 [](const auto& u) { return u.wd == 42; }, "42"},
        LoadCase{"NumberBeforeLetters", "sorvik_pc32_baud_", "12abc",
                 [](const auto& u) { return u.baud == 12; }, ""},
        LoadCase{"NegativeNumber", "sorvik_pc32_nbstation_", "-7",
                 [](const auto& u) { return u.nbstation == -7; }, ""},
        LoadCase{"NotANumberIsRepaired", "sorvik_pc32_adr_", "abc",
                 [](const auto& u) { return u.adr == 0x300; }, "768"},
        LoadCase{"MarkerIsRepaired", "sorvik_pc32_worderr_", "NU",
                 [](const auto& u) { return u.worderr == 200; }, "200"},
        LoadCase{"LowerCaseMarkerIsNotANumber", "sorvik_pc32_usewd_", "nu",
                 [](const auto& u) { return u.usewd == 0; }, "0"},
        LoadCase{"SixteenBitFieldKeepsLowBits", "sorvik_pc32_boolinp_", "70000",
                 [](const auto& u) { return u.boolinp == 70000 - 65536; }, ""},
        LoadCase{"StationsLowerCase", "sorvik_pc32_confstation_",
                 "f0 F0 zz 01 " + Repeat("00 ", 27) + "00",
                 [](const auto& u) {
                     // Lower-case hex is read, and an unreadable group such as "zz" gives 0
                     // without the table being rejected or rewritten.
                     return u.confstation[0] == 0xF0 && u.confstation[1] == 0xF0 &&
                            u.confstation[2] == 0 && u.confstation[3] == 0x01;
                 },
                 ""},
        LoadCase{"Stations94CharactersRejected", "sorvik_pc32_confstation_",
                 "F0" + kZeroStations.substr(3),
                 [](const auto& u) { return u.confstation[0] == 0; }, kZeroStations},
        LoadCase{"Stations96CharactersRejected", "sorvik_pc32_confstation_",
                 "F0" + kZeroStations.substr(2) + "0",
                 [](const auto& u) { return u.confstation[0] == 0; }, kZeroStations},
        LoadCase{"ModulesRead", "sorvik_pc32_confmodule_", "11 " + Repeat("00 ", 254) + "22",
                 [](const auto& u) { return u.confmodule[0] == 0x11 && u.confmodule[255] == 0x22; },
                 ""}),
    [](const auto& test) { return test.param.name; });

TEST_F(SettingsTest, SaveWritesEveryKeyAndLoadsBackTheSame) {
    sorvik::SorvikInstance& use = rig.Create(kInstance);
    use.usewd = 1;
    use.wd = 1200;
    use.baud = 15;
    use.adr = 0x3A0;
    use.nbstation = 3;
    use.networkOption = 9;  // never stored
    use.boolinp = 65535;
    use.boolout = 8;
    use.wordinp = 300;
    use.wordout = 400;
    use.worderr = 100;
    use.confstation[0] = 0xF0;
    use.confstation[1] = 0xF0;
    use.confstation[31] = 0x1F;
    for (int m = 0; m < 256; ++m) use.confmodule[m] = static_cast<uint8_t>(m);
    ASSERT_EQ(rig.Call(kInstance, framework::SaveParameters), 0);
    // The 16-bit field is written back as 65535, not as a negative number.
    EXPECT_EQ(Stored("sorvik_pc32_boolinp_"), "65535");
    // Bytes are written as upper-case two-digit hex: bytes 0 and 1 are F0, bytes 2 to 30 (29 of
    // them) are zero, and byte 31 is 1F.
    EXPECT_EQ(Stored("sorvik_pc32_confstation_"), "F0 F0 " + Repeat("00 ", 29) + "1F");
    EXPECT_EQ(Stored("sorvik_pc32_confmodule_").substr(0, 12), "00 01 02 03 ");
    EXPECT_EQ(Stored("sorvik_pc32_networkOption_"), "NU");

    // The record is copied before Close and the reload, which may rewrite the instance that use
    // refers to.
    const sorvik::SorvikInstance saved = use;
    ASSERT_EQ(rig.Call(kInstance, framework::Close), 0);
    const sorvik::SorvikInstance& loaded = Load();
    EXPECT_EQ(+loaded.networkOption, 0);
    // networkOption reloads as 0, so the two ranges skip it: the first ends where it starts, and
    // the second begins at boolinp.
    EXPECT_TRUE(SameBytes(saved, loaded, offsetof(sorvik::SorvikInstance, usewd),
                          offsetof(sorvik::SorvikInstance, networkOption)));
    EXPECT_TRUE(SameBytes(saved, loaded, offsetof(sorvik::SorvikInstance, boolinp),
                          offsetof(sorvik::SorvikInstance, lastAnalogInput)));
}

// SaveModuleTable writes only the module key. SaveGeneralSettings then adds the other eleven, so
// the module key stays first and usewd comes second.
TEST_F(SettingsTest, TheHalvesOfASaveWriteTheirOwnKeys) {
    sorvik::SorvikInstance& use = rig.Create(kInstance);
    testsupport::UseParameterFile(rig.host.ParameterFile().c_str(), rig.host.context());
    ASSERT_TRUE(sorvik::SaveModuleTable(use));
    EXPECT_EQ(platform::ProfileReadKeys("halbrun_drvio", rig.host.ParameterFile().c_str()),
              std::vector<std::string>{"sorvik_pc32_confmodule_3"});
    ASSERT_TRUE(sorvik::SaveGeneralSettings(use));
    const auto keys = platform::ProfileReadKeys("halbrun_drvio", rig.host.ParameterFile().c_str());
    ASSERT_EQ(keys.size(), 12u);
    EXPECT_EQ(keys[1], "sorvik_pc32_usewd_3");
    EXPECT_EQ(keys.back(), "sorvik_pc32_confstation_3");
}

// --- CheckSettings ---

class CheckTest : public ::testing::Test {
protected:
    // This host has 64 inputs, 64 outputs and 212 words, the limits the range cases below are
    // worked against. Each test checks instance 1, starting from its defaults.
    explicit CheckTest(RigConfig config = {.inputs = 64, .outputs = 64, .words = 212})
        : rig(config) {
        use = &rig.Create(1);
        testsupport::UseParameterFile(rig.host.ParameterFile().c_str(), rig.host.context());
    }
    // The owner window wraps the address of owner, so each message can be traced to it. The
    // refresh callback is Refreshed, with this fixture as its argument.
    bool Check() {
        sorvik::OwnerWindow window(&owner);
        return sorvik::CheckSettings(window, *use, {&Refreshed, this});
    }
    static void Refreshed(void* page) { ++static_cast<CheckTest*>(page)->refreshes; }

    SorvikRig rig;
    sorvik::SorvikInstance* use;
    int owner = 0;
    int refreshes = 0;
};

TEST_F(CheckTest, DefaultsPass) {
    EXPECT_TRUE(Check());
    EXPECT_TRUE(rig.Messages().empty());
}

// A station count of 33, address 0x1F0 and watchdog 50 are each out of range. Each is reset to its
// default with an Information message and one refresh, in the order station, address, watchdog,
// and Check reports failure.
TEST_F(CheckTest, TheFirstThreeChecksCorrectInOrderAndRefreshThePage) {
    use->nbstation = 33;
    use->adr = 0x1F0;
    use->wd = 50;
    use->usewd = 0;  // the time is tested anyway
    EXPECT_FALSE(Check());
    EXPECT_EQ(rig.MessageTexts(),
              (std::vector<std::string>{"Le nombre de stations est incohérant.",
                                        "L'adresse de la carte SV-PC est incorrecte.",
                                        "Le réglage de WatchDog est incorrect."}));
    for (const RecordedMessage& m : rig.Messages()) {
        EXPECT_EQ(m.icon, MessageIcon::Information);
        EXPECT_EQ(m.title, "SORVIK");
        EXPECT_EQ(m.owner, &owner);
    }
    EXPECT_EQ(+use->nbstation, 2);
    EXPECT_EQ(+use->adr, 0x300);
    EXPECT_EQ(+use->wd, 500);
    EXPECT_EQ(refreshes, 3);
}

// Holds a change to the defaults, the host's online value during the check, and the warnings
// expected in order; no warnings means Check must pass.
struct RangeCase {
    const char* name;
    void (*set)(sorvik::SorvikInstance& use);
    uint32_t online;
    std::vector<std::string> messages;
};

class RangeTest : public CheckTest, public ::testing::WithParamInterface<RangeCase> {};

constexpr const char* kWord = "Numéro de mot hors borne !";
constexpr const char* kInput = "Numéro d'entrée hors borne !";
constexpr const char* kOutput = "Numéro de sortie hors borne !";

// The host has 64 inputs, 64 outputs and 212 words.
TEST_P(RangeTest, Messages) {
    const RangeCase& c = GetParam();
    rig.host.SetOnline(c.online);
    testsupport::UseParameterFile(rig.host.ParameterFile().c_str(), rig.host.context());
    c.set(*use);
    EXPECT_EQ(Check(), c.messages.empty());
    EXPECT_EQ(rig.MessageTexts(), c.messages);
    for (const RecordedMessage& m : rig.Messages()) EXPECT_EQ(m.icon, MessageIcon::Warning);
    // Range problems are only reported and nothing is corrected, so the page is never refreshed.
    EXPECT_EQ(refreshes, 0);
}

// Makes the first modules 0x11. The cases show that each takes 8 of the host's 64 inputs and 8 of
// its 64 outputs: 8 modules use exactly 64, and 9 would need 72.
void DigitalInOut(sorvik::SorvikInstance& u, int modules) {
    for (int m = 0; m < modules; ++m) u.confmodule[m] = 0x11;
}

// Six status words from worderr fit up to 206 (words 206 to 211) and fail at 207. Four 0x02
// modules need four words, so wordinp 208 ends at word 211 and 209 runs one past. One 0x11 module
// from input 57 needs inputs 57 to 64, and the last is input 63. wordout 212 is already past word
// 211.
INSTANTIATE_TEST_SUITE_P(
    Cases, RangeTest,
    ::testing::Values(
        RangeCase{"StatusWordsAtTheEnd", [](auto& u) { u.worderr = 206; }, 1, {}},
        RangeCase{"StatusWordsOnePast", [](auto& u) { u.worderr = 207; }, 1, {kWord}},
        RangeCase{"EightDigitalModulesFit", [](auto& u) { DigitalInOut(u, 8); }, 1, {}},
        RangeCase{
            "NineDigitalModulesDoNot", [](auto& u) { DigitalInOut(u, 9); }, 1, {kInput, kOutput}},
        RangeCase{"FirstInputShifted",
                  [](auto& u) {
                      DigitalInOut(u, 1);
                      u.boolinp = 57;
                  },
                  1,
                  {kInput}},
        RangeCase{"FourAnalogInputsAt252",
                  [](auto& u) {
                      for (int m = 252; m < 256; ++m) u.confmodule[m] = 0x02;
                      u.wordinp = 208;
                  },
                  1,
                  {}},
        RangeCase{"FourAnalogInputsAt252OnePast",
                  [](auto& u) {
                      for (int m = 252; m < 256; ++m) u.confmodule[m] = 0x02;
                      u.wordinp = 209;
                  },
                  1,
                  {kWord}},
        RangeCase{"AnalogOutputsPast",
                  [](auto& u) {
                      u.confmodule[128] = 0x20;
                      u.wordout = 212;
                  },
                  1,
                  {kWord}},
        RangeCase{"EverythingOffTheTablesAtOnce",
                  [](auto& u) {
                      // Every table overflows at once, so each gives one warning, five in all,
                      // with the status words first.
                      DigitalInOut(u, 9);
                      u.confmodule[128] = 0x22;
                      u.worderr = 300;
                      u.wordinp = 300;
                      u.wordout = 300;
                  },
                  1,
                  {kWord, kInput, kOutput, kWord, kWord}},
        RangeCase{"OnlineZeroAcceptsEverything",
                  [](auto& u) {
                      DigitalInOut(u, 9);
                      u.confmodule[128] = 0x22;
                      u.worderr = 300;
                      u.wordinp = 300;
                      u.wordout = 300;
                  },
                  0,
                  {}}),
    [](const auto& test) { return test.param.name; });

}  // namespace
}  // namespace sorvik_test
