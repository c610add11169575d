// tavrin's settings description on its own, linked without the driver's code
// or state (as a program reading several drivers' parameter files links it):
// the keys a save writes, in their order, and a load back into a record.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "entry_lists.h"
#include "framework/settings_table.h"
#include "tavrin_instance.h"
#include "tavrin_settings.h"
#include "temp_dir.h"

namespace {

using tavrin::TavrinInstance;

// The keys of a parameter file in the order they stand.
std::vector<std::string> KeysOf(const std::string& text) {
    // Each key runs from just after a newline up to the next '='; the search starts at the first
    // newline, so the section header line is skipped: "[s]\nk=1\n" gives only "k".
    std::vector<std::string> keys;
    for (size_t at = text.find('\n'); at != std::string::npos; at = text.find('\n', at + 1)) {
        const size_t end = text.find('=', at);
        if (end != std::string::npos) keys.push_back(text.substr(at + 1, end - at - 1));
    }
    return keys;
}

TEST(TavrinSettingsDescription, ASaveWritesEveryKeyOnceInItsOrder) {
    testsupport::TempDir dir("tavrin_description");
    const std::string path = dir.File("params.ini");
    const framework::ParameterFile file(path.c_str());
    // A zeroed block of kRecordSize bytes, aligned to 8, stands in for the record: every field
    // starts at zero and every list head at null, with no constructor run.
    alignas(8) unsigned char bytes[tavrin::kRecordSize] = {};
    TavrinInstance& record = *reinterpret_cast<TavrinInstance*>(bytes);
    record.parity = 'e';
    // One request, one watchdog and one init frame: each list then writes its count key and a
    // single set of keys ending in _0.
    tavrin::AppendRequest(record)->numescl = 7;
    tavrin::AppendFrame(record, tavrin::ListKind::Watchdogs);
    tavrin::AppendFrame(record, tavrin::ListKind::InitFrames);
    const framework::SettingsTable& table = tavrin::Settings();

    // The 2 passed here is the instance number that ends every key, as in tavrin_pc32_port_2.
    framework::SaveSettings(table, &record, 2, file);
    // Keys come group by group: line settings, then each list's count key followed by its entries'
    // fields.
    EXPECT_EQ(KeysOf(testsupport::ReadText(path)), (std::vector<std::string>{
                                                       "tavrin_pc32_port_2",
                                                       "tavrin_pc32_speed_2",
                                                       "tavrin_pc32_parity_2",
                                                       "tavrin_pc32_format_2",
                                                       "tavrin_pc32_stop_2",
                                                       "halbrun_word_2",
                                                       "tavrin_pc32_nbrequete_2",
                                                       "tavrin_pc32_numescl_2_0",
                                                       "tavrin_pc32_numfonc_2_0",
                                                       "tavrin_pc32_periode_2_0",
                                                       "tavrin_pc32_timeout_2_0",
                                                       "tavrin_pc32_varexe_2_0",
                                                       "tavrin_pc32_typevarexe_2_0",
                                                       "tavrin_pc32_varescl_2_0",
                                                       "tavrin_pc32_nbvar_2_0",
                                                       "tavrin_pc32_nbwd_2",
                                                       "tavrin_pc32_wdescl_2_0",
                                                       "tavrin_pc32_wdfonc_2_0",
                                                       "tavrin_pc32_wdperiode_2_0",
                                                       "tavrin_pc32_wdtimeout_2_0",
                                                       "tavrin_pc32_wdtrame_2_0",
                                                       "tavrin_pc32_nbamorce_2",
                                                       "tavrin_pc32_amorceescl_2_0",
                                                       "tavrin_pc32_amorcefonc_2_0",
                                                       "tavrin_pc32_amorcetimeout_2_0",
                                                       "tavrin_pc32_amorcetrame_2_0",
                                                   }));

    // A second zeroed record, so nothing in it can come from the one just saved.
    alignas(8) unsigned char loadedBytes[tavrin::kRecordSize] = {};
    TavrinInstance& loaded = *reinterpret_cast<TavrinInstance*>(loadedBytes);
    ASSERT_EQ(framework::LoadSettings(table, &loaded, 2, file), 0);
    EXPECT_EQ(+loaded.parity, 'E');
    // The saved record never set errorWord, so the zero written out comes back as 0.
    EXPECT_EQ(+loaded.errorWord, 0);
    ASSERT_EQ(tavrin::CountEntries(loaded, tavrin::ListKind::Requests), 1);
    EXPECT_EQ(tavrin::EntryAt(loaded.requests, 0)->numescl, 7);
    EXPECT_EQ(tavrin::CountEntries(loaded, tavrin::ListKind::InitFrames), 1);

    // What a program that loads records of its own frees them with.
    for (const framework::SettingGroup& group : table.groups) {
        // Each group with rows frees the lists of both records through its own clear, which leaves
        // the list heads null, as the checks below require.
        if (group.rows != nullptr) group.rows->clear(&loaded);
        if (group.rows != nullptr) group.rows->clear(&record);
    }
    // (Packed fields are compared by value, never bound to a reference.)
    EXPECT_TRUE(loaded.requests == nullptr);
    EXPECT_TRUE(loaded.watchdogs == nullptr);
    EXPECT_TRUE(loaded.initFrames == nullptr);
}

}  // namespace
