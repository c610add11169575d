/*
 * Runs the settings description against the current parameter file under the instance's number.
 * The load and save handlers run it whole, and the configuration pages save one group at a time.
 */
#include "instance_settings.h"

#include "corvane_settings.h"
#include "framework/parameter_store.h"
#include "framework/settings_table.h"

namespace corvane {
namespace {

framework::ParameterFile CurrentFile() {
    return framework::ParameterFile(framework::CurrentParameterFile());
}

bool SaveGroup(CorvaneInstance& record, SettingGroupIndex group) {
    // The group value indexes Settings().groups, so SettingGroupIndex must follow the order of
    // kGroups.
    return framework::SaveGroup(Settings().groups[group], &record, record.instanceNumber, CurrentFile());
}

}  // namespace

int32_t LoadInstance(framework::DriverInstance* instance) {
    CorvaneInstance& record = Record(instance);
    // No setting is required: the load always completes.
    (void)framework::LoadSettings(Settings(), &record, record.instanceNumber, CurrentFile());
    return 0;
}

int32_t SaveInstance(framework::DriverInstance* instance) {
    CorvaneInstance& record = Record(instance);
    (void)framework::SaveSettings(Settings(), &record, record.instanceNumber, CurrentFile());
    // The result of SaveSettings is not passed on; this handler always returns 0.
    return 0;
}

bool SaveReadRequests(CorvaneInstance& record) { return SaveGroup(record, kReadRequestsGroup); }
bool SaveWriteRequests(CorvaneInstance& record) { return SaveGroup(record, kWriteRequestsGroup); }

}  // namespace corvane
