/*
 * Handles the create, load and save commands on a SorvikInstance record, and the single-group
 * saves that the pages call. Create sets each field from constants and never touches the file.
 * Load clears the run-time fields and reads through the shared Settings() description. Saves hand
 * the record, its instance number and the current parameter file to the framework.
 */
#include "instance_settings.h"

#include <cstring>

#include "framework/parameter_file.h"
#include "framework/settings_table.h"
#include "sorvik_settings.h"

namespace sorvik {
namespace {

framework::ParameterFile CurrentFile() {
    // A fresh handle on the current parameter file at each call.
    return framework::ParameterFile(framework::CurrentParameterFile());
}

bool SaveGroup(SorvikInstance& instance, SettingGroupIndex group) {
    return framework::SaveGroup(Settings().groups[group], &instance, instance.instanceNumber,
                                CurrentFile());
}

// What a new use starts from, the run-time fields included.
void ResetRunState(SorvikInstance& instance) {
    // Create and load both clear these, so a loaded instance starts inactive, with no module
    // selected and no analog input remembered.
    instance.active = 0;
    instance.moduleIndex = 0;
    std::memset(instance.lastAnalogInput, 0, sizeof instance.lastAnalogInput);
}

}  // namespace

int32_t CreateDefaultInstance(framework::DriverInstance* handle) {
    SorvikInstance& instance = Record(handle);
    ResetRunState(instance);
    instance.usewd = 0;
    instance.wd = kDefaultWatchdogMs;
    instance.baud = kDefaultBaud;
    instance.adr = kDefaultAddress;
    instance.nbstation = kDefaultStations;
    instance.networkOption = 0;
    instance.boolinp = 0;
    instance.boolout = 0;
    instance.wordinp = kDefaultFirstAnalogWord;
    instance.wordout = kDefaultFirstAnalogWord;
    instance.worderr = kDefaultStatusWord;
    // Both tables start empty: no station is marked programmed and no module is declared.
    std::memset(instance.confstation, 0, sizeof instance.confstation);
    std::memset(instance.confmodule, 0, sizeof instance.confmodule);
    return 0;
}

int32_t LoadInstance(framework::DriverInstance* handle) {
    SorvikInstance& instance = Record(handle);
    ResetRunState(instance);
    // networkOption starts at 0 before the load, as in a new instance.
    instance.networkOption = 0;
    // The defaults written back go in as one batch: natively one rewrite of
    // the file for a new use's twelve keys (reads in between see each one).
    framework::ParameterWriteBatch batch;
    framework::LoadSettings(Settings(), &instance, instance.instanceNumber, CurrentFile());
    // The batch ends only after the whole load, so the defaults written back reach the file
    // together.
    batch.End();
    return 0;
}

bool SaveGeneralSettings(SorvikInstance& instance) { return SaveGroup(instance, kGeneralGroup); }
bool SaveModuleTable(SorvikInstance& instance) { return SaveGroup(instance, kModuleGroup); }

int32_t SaveInstance(framework::DriverInstance* handle) {
    SorvikInstance& instance = Record(handle);
    framework::SaveSettings(Settings(), &instance, instance.instanceNumber, CurrentFile());
    return 0;
}

}  // namespace sorvik
