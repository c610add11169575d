// The check of parameter files: the damaged example file gives every warning
// it was made for, the demo file only the line-holding notes; settings are
// read back beside what the file stores, and the file is never written.
#include "refhost/parameter_check.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>

#include "temp_dir.h"

namespace {

using Finding = std::tuple<std::string, uint32_t, std::string>;  // id, use, where (part)

// Looks up the tavrin plug-in, whose settings and checks most tests below exercise.
const refhost::DriverPlugin& Tavrin() {
    const refhost::DriverPlugin* plugin = refhost::FindPlugin("tavrin");
    EXPECT_NE(plugin, nullptr);
    return *plugin;
}

// Each expected finding must match one warning (id, use, and where contains the part).
void ExpectFindings(const refhost::CheckResult& result, const std::vector<Finding>& expected) {
    // used marks the warnings already matched, so one warning cannot satisfy two expected
    // findings, and any warning left unmarked fails as unexpected; the match is therefore exact in
    // both directions.
    std::vector<bool> used(result.findings.Warnings().size(), false);
    for (const auto& [id, instance, where] : expected) {
        bool found = false;
        // The first unused warning with the same id and use whose where contains the part is
        // taken, so when two expected entries could match one warning, their order decides.
        for (size_t i = 0; i < used.size() && !found; ++i) {
            const refhost::CheckWarning& w = result.findings.Warnings()[i];
            if (used[i] || w.id != id || w.instance != instance) continue;
            if (w.where.find(where) == std::string::npos) continue;
            used[i] = found = true;
        }
        EXPECT_TRUE(found) << "no warning [" << id << "] for use " << instance << " at " << where;
    }
    for (size_t i = 0; i < used.size(); ++i) {
        const refhost::CheckWarning& w = result.findings.Warnings()[i];
        EXPECT_TRUE(used[i]) << "unexpected [" << w.id << "] use " << w.instance << " " << w.where
                             << ": " << w.text;
    }
}

TEST(ParameterCheckTest, TheDamagedExampleGivesEveryWarningItWasMadeFor) {
    // TERVOLAN_EXAMPLES holds the examples directory path, and the damaged file is read from it in
    // place.
    const std::string path = std::string(TERVOLAN_EXAMPLES) + "/tavrin-damaged.ini";
    // The write time taken before the check is compared again at the end, which shows that the
    // check leaves the file unwritten.
    const auto before = std::filesystem::last_write_time(path);
    const refhost::CheckResult result = refhost::CheckParameterFile(Tavrin(), path, {});
    ASSERT_TRUE(result.fileExists);
    ASSERT_EQ(result.uses.size(), 4u);
    EXPECT_EQ(result.uses[2].loadResult, -1);  // use 3 lacks its parity key
    // Every warning the damaged file gives is listed; shared-port appears for both use 1 and use 2
    // because both name COM3, and one key can give two warnings, as amorceescl_1_0 gives
    // slave-zero and holds-line.
    ExpectFindings(result,
                   {
                       {"outside-host-table", 1, "error words 255"},
                       {"count-limit", 1, "tavrin_pc32_nbvar_1_0"},
                       {"holds-line", 1, "tavrin_pc32_periode_1_1"},
                       {"count-limit", 1, "tavrin_pc32_nbvar_1_2"},
                       {"negative-timeout", 1, "tavrin_pc32_timeout_1_3"},
                       {"number-cut", 1, "tavrin_pc32_numescl_1_4"},
                       {"not-a-number", 1, "tavrin_pc32_timeout_1_5"},
                       {"outside-host-table", 1, "request 6"},
                       {"overlap", 1, "tavrin_pc32_varexe_1_6"},
                       {"never-sent", 1, "tavrin_pc32_numfonc_1_7"},
                       {"outside-host-table", 1, "request 8"},
                       {"frame-text", 1, "tavrin_pc32_wdtrame_1_0"},
                       {"holds-line", 1, "tavrin_pc32_wdperiode_1_0"},
                       {"frame-text", 1, "tavrin_pc32_wdtrame_1_1"},
                       {"negative-period", 1, "tavrin_pc32_wdperiode_1_1"},
                       {"frame-text", 1, "tavrin_pc32_wdtrame_1_2"},
                       {"slave-zero", 1, "tavrin_pc32_amorceescl_1_0"},
                       {"holds-line", 1, "tavrin_pc32_amorceescl_1_0"},
                       {"shared-port", 1, "COM3"},
                       {"shared-port", 2, "COM3"},
                       {"line-settings", 2, "tavrin_pc32_speed_2"},
                       {"variable-type", 2, "tavrin_pc32_typevarexe_2_0"},
                       {"overlap", 2, "tavrin_pc32_varexe_2_1"},
                       {"text-cut", 2, "tavrin_pc32_wdtrame_2_0"},
                       {"frame-text", 2, "tavrin_pc32_wdtrame_2_0"},  // cut to an odd length
                       {"count-limit", 2, "tavrin_pc32_nbamorce_2"},
                       {"missing-key", 3, "tavrin_pc32_parity_3"},
                       {"port", 4, "tavrin_pc32_port_4"},
                   });
    EXPECT_EQ(std::filesystem::last_write_time(path), before);
}

TEST(ParameterCheckTest, TheSorvikDamagedExampleGivesEveryWarningItWasMadeFor) {
    const refhost::DriverPlugin* sorvik = refhost::FindPlugin("sorvik");
    ASSERT_NE(sorvik, nullptr);
    const std::string path = std::string(TERVOLAN_EXAMPLES) + "/sorvik-damaged.ini";
    const refhost::CheckResult result = refhost::CheckParameterFile(*sorvik, path, {});
    ASSERT_EQ(result.uses.size(), 2u);
    // Sorvik findings can point into a module list by address or group, and the outside-host-table
    // findings of use 2 name a kind of module rather than a key.
    ExpectFindings(result, {
                               {"station-count", 1, "sorvik_pc32_nbstation_1"},
                               {"card-address", 1, "sorvik_pc32_adr_1"},
                               {"watchdog", 1, "sorvik_pc32_wd_1"},
                               {"outside-host-table", 1, "status words 252"},
                               {"module-type", 1, "sorvik_pc32_confmodule_1 address 82"},
                               {"analog-group", 1, "sorvik_pc32_confmodule_1 group 84"},
                               {"hex-list", 2, "sorvik_pc32_confstation_2"},
                               {"not-a-number", 2, "sorvik_pc32_wd_2"},
                               {"number-cut", 2, "sorvik_pc32_boolout_2"},
                               {"overlap", 2, "sorvik_pc32_wordinp_2"},
                               {"outside-host-table", 2, "digital input modules"},
                               {"outside-host-table", 2, "digital output modules"},
                           });
    // The demo file is clean.
    EXPECT_TRUE(refhost::CheckParameterFile(*sorvik,
                                            std::string(TERVOLAN_EXAMPLES) + "/sorvik-demo.ini", {})
                    .findings.Warnings()
                    .empty());
}

TEST(ParameterCheckTest, TheDemoFileOnlyHoldsTheLineByDesign) {
    const refhost::CheckResult result = refhost::CheckParameterFile(
        Tavrin(), std::string(TERVOLAN_EXAMPLES) + "/tavrin-demo.ini", {});
    ASSERT_EQ(result.uses.size(), 1u);
    // The demo file's only warnings are holds-line notes for use 1, on two initialisation frames
    // and on requests 4 and 5.
    ExpectFindings(result, {
                               {"holds-line", 1, "initialisation frame 0"},
                               {"holds-line", 1, "initialisation frame 1"},
                               {"holds-line", 1, "request 4"},
                               {"holds-line", 1, "request 5"},
                           });
}

class ParameterFileTest : public ::testing::Test {
protected:
    // Every call rewrites the same params.ini in the temporary directory, so a test sees only the
    // text of its latest Write.
    std::string Write(const std::string& text) {
        const std::string path = dir.File("params.ini");
        testsupport::WriteText(path, text);
        return path;
    }
    testsupport::TempDir dir;
};

TEST_F(ParameterFileTest, SettingsReadBackBesideTheirStoredText) {
    // The file sets use 7, a use 12 written in upper case and a key of another driver; use 7 omits
    // its speed.
    const std::string path = Write(
        "[halbrun_drvio]\n"
        "tavrin_pc32_port_7=2\ntavrin_pc32_parity_7=e\ntavrin_pc32_stop_7=2 stop bits\n"
        "tavrin_pc32_nbrequete_7=1\ntavrin_pc32_numescl_7_0=258\n"
        "TAVRIN_PC32_SPEED_12=4800\nother_pc32_port_5=1\n");
    // FindUses returns 7 and 12 in ascending order, matching the upper-case key and skipping
    // other_pc32_port_5, whose prefix belongs to another driver.
    EXPECT_EQ(refhost::FindUses(*Tavrin().Settings(), path), (std::vector<uint32_t>{7, 12}));

    refhost::SettingsRecord record(*Tavrin().Settings());
    // Load gives 0 on success; the damaged example shows -1 when a required key is missing.
    ASSERT_EQ(record.Load(path, 7), 0);
    std::map<std::string, const refhost::SettingReading*> byKey;
    const std::vector<refhost::SettingReading> readings =
        refhost::ReadBack(*Tavrin().Settings(), record.Bytes(), 7, path);
    // byKey keeps pointers into readings, so it is usable only while readings lives.
    for (const refhost::SettingReading& r : readings) byKey[r.key] = &r;
    // Parity stored as e reads back as E, while storedText keeps the text found in the file.
    EXPECT_EQ(byKey.at("tavrin_pc32_parity_7")->value, "E");
    EXPECT_EQ(byKey.at("tavrin_pc32_parity_7")->storedText, "e");
    // Use 7 has no speed key, so 9600 is read back with stored false.
    EXPECT_EQ(byKey.at("tavrin_pc32_speed_7")->value, "9600");
    EXPECT_FALSE(byKey.at("tavrin_pc32_speed_7")->stored);
    // 2 stop bits reads back as 2, and numescl 258 reads back as 2, its low byte; name is the
    // short name without prefix or numbers.
    EXPECT_EQ(byKey.at("tavrin_pc32_stop_7")->value, "2");
    EXPECT_EQ(byKey.at("tavrin_pc32_numescl_7_0")->value, "2");
    EXPECT_EQ(byKey.at("tavrin_pc32_numescl_7_0")->name, "numescl");
    EXPECT_EQ(byKey.at("tavrin_pc32_nbrequete_7")->value, "1");
}

TEST_F(ParameterFileTest, AMissingFileOrSectionIsReportedNotCreated) {
    // The check must not create the missing file, which the exists test confirms.
    const std::string missing = dir.File("missing.ini");
    refhost::CheckResult result = refhost::CheckParameterFile(Tavrin(), missing, {});
    EXPECT_FALSE(result.fileExists);
    EXPECT_FALSE(std::filesystem::exists(missing));
    // A file without the [halbrun_drvio] section exists but gives no uses.
    result = refhost::CheckParameterFile(Tavrin(), Write("[other]\na=1\n"), {});
    EXPECT_TRUE(result.fileExists);
    EXPECT_FALSE(result.sectionFound);
    EXPECT_TRUE(result.uses.empty());
}

}  // namespace
