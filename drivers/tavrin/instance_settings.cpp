#include "instance_settings.h"

#include <cstdio>
#include <cstring>

#include "entry_lists.h"
#include "exchange_guard.h"
#include "framework/parameter_store.h"
#include "port_layer.h"

namespace tavrin {
namespace {

constexpr size_t kKeySize = 100;

// A key of one setting: prefix followed by the host word.
class InstanceKey {
public:
    InstanceKey(const char* prefix, int32_t number) {
        std::snprintf(text_, sizeof text_, "%s%d", prefix, static_cast<int>(number));
    }
    // A key of one field of a list entry: prefix, host word, "_", position.
    InstanceKey(const char* prefix, int32_t number, int32_t position) {
        std::snprintf(text_, sizeof text_, "%s%d_%d", prefix, static_cast<int>(number),
                      static_cast<int>(position));
    }
    operator const char*() const { return text_; }

private:
    char text_[kKeySize];
};

int32_t HostNumber(const TavrinInstance& record) { return static_cast<int32_t>(record.hostWord); }

int32_t ReadNumber(const char* key, int32_t defaultValue) {
    int32_t value = defaultValue;
    framework::ReadInt(key, &value, defaultValue);
    return value;
}

// A frame text: at most 199 characters; an absent key leaves the marker "NU".
void ReadFrameText(const char* key, char (&text)[kFrameTextSize]) {
    framework::ReadString(key, framework::kAbsentMarker, text, kFrameTextSize);
    text[kFrameTextSize - 1] = '\0';
}

// The number of entries a list is loaded with: negative counts read as 0 and
// counts above the bound are cut to it.
int32_t ReadEntryCount(const char* key) {
    const int32_t count = ReadNumber(key, 0);
    if (count < 0) return 0;
    return count > kMaxLoadedEntries ? kMaxLoadedEntries : count;
}

void WriteNumber(const char* key, int32_t value) {
    char text[16];
    std::snprintf(text, sizeof text, "%d", static_cast<int>(value));
    framework::WriteString(key, text);
}

void WriteFrameText(const char* key, const char (&trame)[kFrameTextSize]) {
    // The field may lack its terminator after an edit: never read past it.
    char text[kFrameTextSize];
    std::snprintf(text, sizeof text, "%.*s", static_cast<int>(kFrameTextSize - 1), trame);
    framework::WriteString(key, text);
}

char ParityFromText(const char* text) {
    switch (text[0]) {
        case 'E':
        case 'e':
            return 'E';
        case 'O':
        case 'o':
            return 'O';
        default:
            return 'N';
    }
}

void LoadRequests(TavrinInstance& record) {
    const int32_t n = HostNumber(record);
    const int32_t count = ReadEntryCount(InstanceKey("tavrin_pc32_nbrequete_", n));
    for (int32_t i = 0; i < count; ++i) {
        RequestEntry* entry = AppendRequest(record);
        if (entry == nullptr) continue;  // out of memory: this position is skipped
        entry->numescl =
            static_cast<uint8_t>(ReadNumber(InstanceKey("tavrin_pc32_numescl_", n, i), 0));
        entry->numfonc =
            static_cast<uint8_t>(ReadNumber(InstanceKey("tavrin_pc32_numfonc_", n, i), 0));
        entry->varexe = ReadNumber(InstanceKey("tavrin_pc32_varexe_", n, i), 0);
        entry->typevarexe = ReadNumber(InstanceKey("tavrin_pc32_typevarexe_", n, i), 0);
        entry->varescl = ReadNumber(InstanceKey("tavrin_pc32_varescl_", n, i), 0);
        entry->nbvar = ReadNumber(InstanceKey("tavrin_pc32_nbvar_", n, i), 0);
        entry->periode = ReadNumber(InstanceKey("tavrin_pc32_periode_", n, i), 0);
        entry->timeout = ReadNumber(InstanceKey("tavrin_pc32_timeout_", n, i), 0);
    }
}

void LoadWatchdogs(TavrinInstance& record) {
    const int32_t n = HostNumber(record);
    const int32_t count = ReadEntryCount(InstanceKey("tavrin_pc32_nbwd_", n));
    for (int32_t i = 0; i < count; ++i) {
        FrameEntry* entry = AppendFrame(record, ListKind::Watchdogs);
        if (entry == nullptr) continue;
        entry->escl = static_cast<uint8_t>(ReadNumber(InstanceKey("tavrin_pc32_wdescl_", n, i), 0));
        entry->fonc = static_cast<uint8_t>(ReadNumber(InstanceKey("tavrin_pc32_wdfonc_", n, i), 0));
        entry->timeout = ReadNumber(InstanceKey("tavrin_pc32_wdtimeout_", n, i), 0);
        entry->periode = ReadNumber(InstanceKey("tavrin_pc32_wdperiode_", n, i), 0);
        ReadFrameText(InstanceKey("tavrin_pc32_wdtrame_", n, i), entry->trame);
    }
}

void LoadInitFrames(TavrinInstance& record) {
    const int32_t n = HostNumber(record);
    const int32_t count = ReadEntryCount(InstanceKey("tavrin_pc32_nbamorce_", n));
    for (int32_t i = 0; i < count; ++i) {
        FrameEntry* entry = AppendFrame(record, ListKind::InitFrames);
        if (entry == nullptr) continue;
        entry->escl =
            static_cast<uint8_t>(ReadNumber(InstanceKey("tavrin_pc32_amorceescl_", n, i), 0));
        entry->fonc =
            static_cast<uint8_t>(ReadNumber(InstanceKey("tavrin_pc32_amorcefonc_", n, i), 0));
        entry->timeout = ReadNumber(InstanceKey("tavrin_pc32_amorcetimeout_", n, i), 0);
        ReadFrameText(InstanceKey("tavrin_pc32_amorcetrame_", n, i), entry->trame);
    }
}

// Deletes position 0 until the list is empty (every deletion is carried out,
// inside a step as well).
void DeleteAll(TavrinInstance& record, ListKind list) {
    while (DeleteEntry(record, list, 0)) {
    }
}

}  // namespace

int32_t CreateDefaultInstance(framework::DriverInstance* instance) {
    TavrinInstance& record = Record(instance);
    record.port = FindFreePort();
    record.speed = 9600;
    record.parity = 'N';
    record.format = 8;
    record.stop = 1;
    // The record is not live yet: no step can walk its lists, so a failure
    // undoes the entries directly.
    if (AppendRequest(record) == nullptr) return -1;
    if (AppendFrame(record, ListKind::Watchdogs) != nullptr &&
        AppendFrame(record, ListKind::InitFrames) != nullptr) {
        return 0;
    }
    while (record.requests != nullptr) RemoveEntryAt(record, ListKind::Requests, 0);
    while (record.watchdogs != nullptr) RemoveEntryAt(record, ListKind::Watchdogs, 0);
    return -1;
}

int32_t LoadInstance(framework::DriverInstance* instance) {
    TavrinInstance& record = Record(instance);
    const int32_t n = HostNumber(record);
    record.port = ReadNumber(InstanceKey("tavrin_pc32_port_", n), 65535);
    record.speed = ReadNumber(InstanceKey("tavrin_pc32_speed_", n), 9600);

    char parity[kFrameTextSize];
    framework::ReadString(InstanceKey("tavrin_pc32_parity_", n), framework::kAbsentMarker, parity,
                          sizeof parity);
    parity[sizeof parity - 1] = '\0';
    if (std::strcmp(parity, framework::kAbsentMarker) == 0) return -1;
    record.parity = ParityFromText(parity);

    record.format = ReadNumber(InstanceKey("tavrin_pc32_format_", n), 8);
    record.stop = ReadNumber(InstanceKey("tavrin_pc32_stop_", n), 1);
    record.errorWord = static_cast<uint16_t>(ReadNumber(InstanceKey("halbrun_word_", n), 1));

    LoadRequests(record);
    LoadWatchdogs(record);
    LoadInitFrames(record);
    return 0;
}

void SavePortSettings(TavrinInstance& record) {
    const int32_t n = HostNumber(record);
    WriteNumber(InstanceKey("tavrin_pc32_port_", n), record.port);
    WriteNumber(InstanceKey("tavrin_pc32_speed_", n), record.speed);
    const char parity[2] = {record.parity, '\0'};  // "%c": as stored, possibly lower case
    framework::WriteString(InstanceKey("tavrin_pc32_parity_", n), parity);
    WriteNumber(InstanceKey("tavrin_pc32_format_", n), record.format);
    WriteNumber(InstanceKey("tavrin_pc32_stop_", n), record.stop);
    WriteNumber(InstanceKey("halbrun_word_", n), record.errorWord);
}

void SaveRequests(TavrinInstance& record) {
    const int32_t n = HostNumber(record);
    WriteNumber(InstanceKey("tavrin_pc32_nbrequete_", n), CountEntries(record.requests));
    int32_t i = 0;
    for (const RequestEntry* entry = record.requests; entry != nullptr; entry = entry->next, ++i) {
        WriteNumber(InstanceKey("tavrin_pc32_numescl_", n, i), entry->numescl);
        WriteNumber(InstanceKey("tavrin_pc32_numfonc_", n, i), entry->numfonc);
        WriteNumber(InstanceKey("tavrin_pc32_periode_", n, i), entry->periode);
        WriteNumber(InstanceKey("tavrin_pc32_timeout_", n, i), entry->timeout);
        WriteNumber(InstanceKey("tavrin_pc32_varexe_", n, i), entry->varexe);
        WriteNumber(InstanceKey("tavrin_pc32_typevarexe_", n, i), entry->typevarexe);
        WriteNumber(InstanceKey("tavrin_pc32_varescl_", n, i), entry->varescl);
        WriteNumber(InstanceKey("tavrin_pc32_nbvar_", n, i), entry->nbvar);
    }
}

void SaveWatchdogs(TavrinInstance& record) {
    const int32_t n = HostNumber(record);
    WriteNumber(InstanceKey("tavrin_pc32_nbwd_", n), CountEntries(record.watchdogs));
    int32_t i = 0;
    for (const FrameEntry* entry = record.watchdogs; entry != nullptr; entry = entry->next, ++i) {
        WriteNumber(InstanceKey("tavrin_pc32_wdescl_", n, i), entry->escl);
        WriteNumber(InstanceKey("tavrin_pc32_wdfonc_", n, i), entry->fonc);
        WriteNumber(InstanceKey("tavrin_pc32_wdperiode_", n, i), entry->periode);
        WriteNumber(InstanceKey("tavrin_pc32_wdtimeout_", n, i), entry->timeout);
        WriteFrameText(InstanceKey("tavrin_pc32_wdtrame_", n, i), entry->trame);
    }
}

void SaveInitFrames(TavrinInstance& record) {
    const int32_t n = HostNumber(record);
    WriteNumber(InstanceKey("tavrin_pc32_nbamorce_", n), CountEntries(record.initFrames));
    int32_t i = 0;
    for (const FrameEntry* entry = record.initFrames; entry != nullptr; entry = entry->next, ++i) {
        WriteNumber(InstanceKey("tavrin_pc32_amorceescl_", n, i), entry->escl);
        WriteNumber(InstanceKey("tavrin_pc32_amorcefonc_", n, i), entry->fonc);
        WriteNumber(InstanceKey("tavrin_pc32_amorcetimeout_", n, i), entry->timeout);
        WriteFrameText(InstanceKey("tavrin_pc32_amorcetrame_", n, i), entry->trame);
    }
}

int32_t SaveInstance(framework::DriverInstance* instance) {
    TavrinInstance& record = Record(instance);
    SavePortSettings(record);
    SaveRequests(record);
    SaveWatchdogs(record);
    SaveInitFrames(record);
    return 0;
}

int32_t CloseInstance(framework::DriverInstance* instance) {
    TavrinInstance& record = Record(instance);
    DeleteAll(record, ListKind::Requests);
    DeleteAll(record, ListKind::Watchdogs);
    DeleteAll(record, ListKind::InitFrames);
    return 0;
}

}  // namespace tavrin
