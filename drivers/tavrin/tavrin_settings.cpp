/*
 * Describes how a tavrin record is saved and loaded as named settings: one group of port fields,
 * then three groups whose rows are the request, watch-dog and initialisation-frame lists. Each
 * setting gives a key stem, a kind and a field; each row group adds a count key and callbacks to
 * count, index, walk, append to and empty its list, all built from one template per list kind. The
 * framework reads the table through Settings().
 */
#include "tavrin_settings.h"

#include <cstddef>
#include <cstdio>

#include "entry_lists.h"
#include "tavrin_instance.h"

namespace tavrin {
namespace {

using framework::Setting;
using framework::SettingKind;

// The parity is kept as read: a first character E or e loads 'E', O or o
// loads 'O', anything else 'N'; it is saved as stored ("%c", so possibly in
// lower case after an edit).
void ParseParity(const char* text, void* field) {
    // Text that starts with neither E nor O, an empty text included, yields 'N'; text[0] is read,
    // so text must point at a string.
    char parity = 'N';
    if (text[0] == 'E' || text[0] == 'e') parity = 'E';
    if (text[0] == 'O' || text[0] == 'o') parity = 'O';
    *static_cast<char*>(field) = parity;
}

// Writes the stored character; with size 2 or more the text is that character and a terminator. It
// reports success in every case.
bool FormatParity(const void* field, char* text, size_t size) {
    std::snprintf(text, size, "%c", *static_cast<const char*>(field));
    return true;
}

constexpr framework::SettingCodec kParity{ParseParity, FormatParity};

// Absent keys take these defaults, so a record saved with only port and parity loads 9600 baud, 8
// data bits, 1 stop bit and error word 1.
constexpr Setting kPortSettings[] = {
    {.stem = "tavrin_pc32_port_",
     .kind = SettingKind::Signed,
     FRAMEWORK_SETTING_FIELD(TavrinInstance, port),
     .defaultNumber = 65535},
    {.stem = "tavrin_pc32_speed_",
     .kind = SettingKind::Signed,
     FRAMEWORK_SETTING_FIELD(TavrinInstance, speed),
     .defaultNumber = 9600},
    // Without a parity the load stops there: only port and speed are loaded.
    {.stem = "tavrin_pc32_parity_",
     .kind = SettingKind::Codec,
     FRAMEWORK_SETTING_FIELD(TavrinInstance, parity),
     .flags = framework::kSettingRequired,
     .codec = &kParity},
    {.stem = "tavrin_pc32_format_",
     .kind = SettingKind::Signed,
     FRAMEWORK_SETTING_FIELD(TavrinInstance, format),
     .defaultNumber = 8},
    {.stem = "tavrin_pc32_stop_",
     .kind = SettingKind::Signed,
     FRAMEWORK_SETTING_FIELD(TavrinInstance, stop),
     .defaultNumber = 1},
    {.stem = "halbrun_word_",
     .kind = SettingKind::Unsigned,
     FRAMEWORK_SETTING_FIELD(TavrinInstance, errorWord),
     .defaultNumber = 1},
};

// Request keys carry no defaults. lastSent, the links and the cursor have no key, so they stay as
// AppendRequest sets them.
constexpr Setting kRequestSettings[] = {
    {.stem = "tavrin_pc32_numescl_",
     .kind = SettingKind::Unsigned,
     FRAMEWORK_SETTING_FIELD(RequestEntry, numescl)},
    {.stem = "tavrin_pc32_numfonc_",
     .kind = SettingKind::Unsigned,
     FRAMEWORK_SETTING_FIELD(RequestEntry, numfonc)},
    {.stem = "tavrin_pc32_periode_",
     .kind = SettingKind::Signed,
     FRAMEWORK_SETTING_FIELD(RequestEntry, periode)},
    {.stem = "tavrin_pc32_timeout_",
     .kind = SettingKind::Signed,
     FRAMEWORK_SETTING_FIELD(RequestEntry, timeout)},
    {.stem = "tavrin_pc32_varexe_",
     .kind = SettingKind::Signed,
     FRAMEWORK_SETTING_FIELD(RequestEntry, varexe)},
    {.stem = "tavrin_pc32_typevarexe_",
     .kind = SettingKind::Signed,
     FRAMEWORK_SETTING_FIELD(RequestEntry, typevarexe)},
    {.stem = "tavrin_pc32_varescl_",
     .kind = SettingKind::Signed,
     FRAMEWORK_SETTING_FIELD(RequestEntry, varescl)},
    {.stem = "tavrin_pc32_nbvar_",
     .kind = SettingKind::Signed,
     FRAMEWORK_SETTING_FIELD(RequestEntry, nbvar)},
};

// A frame's text: an absent key leaves the marker "NU".
constexpr Setting kWatchdogSettings[] = {
    {.stem = "tavrin_pc32_wdescl_",
     .kind = SettingKind::Unsigned,
     FRAMEWORK_SETTING_FIELD(FrameEntry, escl)},
    {.stem = "tavrin_pc32_wdfonc_",
     .kind = SettingKind::Unsigned,
     FRAMEWORK_SETTING_FIELD(FrameEntry, fonc)},
    {.stem = "tavrin_pc32_wdperiode_",
     .kind = SettingKind::Signed,
     FRAMEWORK_SETTING_FIELD(FrameEntry, periode)},
    {.stem = "tavrin_pc32_wdtimeout_",
     .kind = SettingKind::Signed,
     FRAMEWORK_SETTING_FIELD(FrameEntry, timeout)},
    {.stem = "tavrin_pc32_wdtrame_",
     .kind = SettingKind::Text,
     FRAMEWORK_SETTING_FIELD(FrameEntry, trame)},
};

// Initialisation frames keep their period 0.
constexpr Setting kInitFrameSettings[] = {
    {.stem = "tavrin_pc32_amorceescl_",
     .kind = SettingKind::Unsigned,
     FRAMEWORK_SETTING_FIELD(FrameEntry, escl)},
    {.stem = "tavrin_pc32_amorcefonc_",
     .kind = SettingKind::Unsigned,
     FRAMEWORK_SETTING_FIELD(FrameEntry, fonc)},
    {.stem = "tavrin_pc32_amorcetimeout_",
     .kind = SettingKind::Signed,
     FRAMEWORK_SETTING_FIELD(FrameEntry, timeout)},
    {.stem = "tavrin_pc32_amorcetrame_",
     .kind = SettingKind::Text,
     FRAMEWORK_SETTING_FIELD(FrameEntry, trame)},
};

// Every row callback casts through this, so the framework's untyped record pointer must point at a
// TavrinInstance.
TavrinInstance& RecordAt(void* record) { return *static_cast<TavrinInstance*>(record); }

// The three lists as rows of the description.
template <ListKind kList>
struct ListRows {
    static int32_t Count(void* record) { return CountEntries(RecordAt(record), kList); }
    // if constexpr keeps only the branch for kList, so each instantiation reads just one of the
    // record's three list heads.
    static void* At(void* record, int32_t index) {
        const TavrinInstance& r = RecordAt(record);
        if constexpr (kList == ListKind::Requests) {
            return EntryAt(r.requests, index);
        } else if constexpr (kList == ListKind::Watchdogs) {
            return EntryAt(r.watchdogs, index);
        } else {
            return EntryAt(r.initFrames, index);
        }
    }
    // The record is unused: the next row is the entry's own next link, so walking on from
    // At(record, 0) follows the list without counting again.
    static void* Next(void*, void* row) {
        if constexpr (kList == ListKind::Requests) {
            return static_cast<RequestEntry*>(row)->next;
        } else {
            return static_cast<FrameEntry*>(row)->next;
        }
    }
    // Both frame lists share FrameEntry and AppendFrame, which receives the list kind; requests
    // use AppendRequest.
    static void* Append(void* record) {
        if constexpr (kList == ListKind::Requests) {
            return AppendRequest(RecordAt(record));
        } else {
            return AppendFrame(RecordAt(record), kList);
        }
    }
    // Removes the head until none remain, so a list of n entries is counted n+1 times, and an
    // empty list costs one count.
    static void Clear(void* record) {
        while (CountEntries(RecordAt(record), kList) > 0) RemoveEntryAt(RecordAt(record), kList, 0);
    }
};

// Each list's row description: the count-key stem, the row limit kMaxLoadedEntries and the four
// callbacks of ListRows for that list kind.
template <ListKind kList>
constexpr framework::SettingRows RowsOf(const char* countStem) {
    return {
        .countStem = countStem,
        .maxRows = kMaxLoadedEntries,
        .unsignedKeys = false,
        .count = ListRows<kList>::Count,
        .at = ListRows<kList>::At,
        .append = ListRows<kList>::Append,
        .clear = ListRows<kList>::Clear,
        .next = ListRows<kList>::Next,
    };
}

constexpr framework::SettingRows kRequestRows =
    RowsOf<ListKind::Requests>("tavrin_pc32_nbrequete_");
constexpr framework::SettingRows kWatchdogRows = RowsOf<ListKind::Watchdogs>("tavrin_pc32_nbwd_");
constexpr framework::SettingRows kInitFrameRows =
    RowsOf<ListKind::InitFrames>("tavrin_pc32_nbamorce_");

// The row groups point at the constant SettingRows above, which live for the whole library.
constexpr framework::SettingGroup kGroups[] = {
    {.name = "port", .settings = kPortSettings},
    {.name = "requests", .settings = kRequestSettings, .rows = &kRequestRows},
    {.name = "watch-dogs", .settings = kWatchdogSettings, .rows = &kWatchdogRows},
    {.name = "initialisation frames", .settings = kInitFrameSettings, .rows = &kInitFrameRows},
};

constexpr framework::SettingsTable kSettings{
    .driver = "tavrin",
    .recordSize = kRecordSize,
    .groups = kGroups,
};

}  // namespace

// Returns a reference to the namespace-scope table, valid as long as the library is loaded.
const framework::SettingsTable& Settings() { return kSettings; }

}  // namespace tavrin
