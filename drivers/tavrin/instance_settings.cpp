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

void SaveGroup(TavrinInstance& record, SettingGroupIndex group) {
    framework::SaveGroup(Settings().groups[group], &record, record.hostWord, CurrentFile());
}

void DeleteAll(TavrinInstance& record, ListKind list) {
    const int32_t count = CountEntries(record, list);
    for (int32_t i = 0; i < count; ++i) DeleteEntry(record, list, 0);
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

void SavePortSettings(TavrinInstance& record) { SaveGroup(record, kPortSettingsGroup); }
void SaveRequests(TavrinInstance& record) { SaveGroup(record, kRequestsGroup); }
void SaveWatchdogs(TavrinInstance& record) { SaveGroup(record, kWatchdogsGroup); }
void SaveInitFrames(TavrinInstance& record) { SaveGroup(record, kInitFramesGroup); }

int32_t SaveInstance(framework::DriverInstance* instance) {
    TavrinInstance& record = Record(instance);
    framework::SaveSettings(Settings(), &record, record.hostWord, CurrentFile());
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
