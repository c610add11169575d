/*
 * Creates, loads, saves and closes an instance's record. A new record gets a free port at 9600
 * baud, 8N1, and one zero-filled entry in each of its three lists; loading and saving go through
 * the framework's settings table and the current parameter file, with the record's hostWord.
 * Closing empties every list through DeleteEntry, so it keeps clear of exchange steps.
 */
#include "instance_settings.h"

#include "entry_lists.h"
#include "exchange_guard.h"
#include "framework/parameter_store.h"
#include "framework/settings_table.h"
#include "port_layer.h"

namespace tavrin {
namespace {

framework::ParameterFile CurrentFile() {
    return framework::ParameterFile(framework::CurrentParameterFile());
}

bool SaveGroup(TavrinInstance& record, SettingGroupIndex group) {
    return framework::SaveGroup(Settings().groups[group], &record, record.hostWord, CurrentFile());
}

// Deletes position 0 until the list is empty (every deletion is carried out,
// inside a step as well).
void DeleteAll(TavrinInstance& record, ListKind list) {
    // DeleteEntry returns false only on an empty list, which ends the loop.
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
    return framework::LoadSettings(Settings(), &record, record.hostWord, CurrentFile());
}

bool SavePortSettings(TavrinInstance& record) { return SaveGroup(record, kPortSettingsGroup); }
bool SaveRequests(TavrinInstance& record) { return SaveGroup(record, kRequestsGroup); }
bool SaveWatchdogs(TavrinInstance& record) { return SaveGroup(record, kWatchdogsGroup); }
bool SaveInitFrames(TavrinInstance& record) { return SaveGroup(record, kInitFramesGroup); }

int32_t SaveInstance(framework::DriverInstance* instance) {
    TavrinInstance& record = Record(instance);
    // The result of SaveSettings is dropped: 0 is always returned.
    framework::SaveSettings(Settings(), &record, record.hostWord, CurrentFile());
    return 0;
}

int32_t CloseInstance(framework::DriverInstance* instance) {
    TavrinInstance& record = Record(instance);
    // Each DeleteAll waits out another thread's step; inside this thread's step entries are
    // unlinked at once and freed when it ends.
    DeleteAll(record, ListKind::Requests);
    DeleteAll(record, ListKind::Watchdogs);
    DeleteAll(record, ListKind::InitFrames);
    return 0;
}

}  // namespace tavrin
