// sorvik's checks of a parameter file: the settings its own check refuses at
// Start (corrected and switched off), and module tables that the cycle reads
// otherwise than they seem to say. The fits in the host's tables are the
// host's check of the variables the use takes (Variables()).
#include <cstdio>

#include "framework/settings_table.h"
#include "sorvik_use.h"

namespace refhost::sorvik_plugin {
namespace {

// Builds the key of a single setting with no row number (row -1), which names where a finding
// lies.
std::string Key(const char* stem, uint32_t instance) {
    char key[128];
    framework::FormatSettingKey(stem, instance, -1, false, key, sizeof key);
    return key;
}

// Masks to the low byte and prints two uppercase hex digits: 10 gives "0A" and 0x80 gives "80".
std::string Hex2(uint32_t value) {
    char text[8];
    std::snprintf(text, sizeof text, "%.2X", value & 0xFFu);
    return text;
}

const char* TypeName(uint8_t type) {
    switch (type) {
        case sorvik::kDigitalModule:
            return "digital";
        case sorvik::kAnalogModule:
            return "analog";
        default:
            return "unknown";
    }
}

// Repeats the tests Start makes on the station count, card address and watchdog. Each setting
// Start would refuse is reported with the message Start shows.
void CheckStartSettings(const sorvik::SorvikInstance& r, uint32_t instance,
                        CheckFindings& findings) {
    if (r.nbstation > 32) {
        findings.Warn("station-count", instance, Key("sorvik_pc32_nbstation_", instance),
                      std::to_string(r.nbstation) +
                          " stations: more than 32; Start shows \"Le nombre de stations est "
                          "incohérant.\", takes 2 and switches the use off");
    }
    // The address must lie in $200..$400 inclusive. Within that range only a multiple of 16 below
    // $400 can hold a card, so $300 passes while $308 and $400 get the second warning.
    if (r.adr < 0x200 || r.adr > 0x400) {
        char text[128];
        std::snprintf(text, sizeof text,
                      "card address $%X is outside $200..$400: Start shows \"L'adresse de la "
                      "carte SV-PC est incorrecte.\" and switches the use off",
                      static_cast<unsigned>(r.adr));
        findings.Warn("card-address", instance, Key("sorvik_pc32_adr_", instance), text);
    } else if (r.adr % 16 != 0 || r.adr == 0x400) {
        findings.Warn("card-address", instance, Key("sorvik_pc32_adr_", instance),
                      "a card's base is a multiple of 16 below $400: no card answers there "
                      "(Start: \"Pas de carte SV-PC installée.\")");
    }
    // The bounds are inclusive, and the test applies whatever usewd says.
    if (r.wd < 100 || r.wd > 1200) {
        findings.Warn(
            "watchdog", instance, Key("sorvik_pc32_wd_", instance),
            "watchdog " + std::to_string(r.wd) +
                " ms is outside 100..1200 (tested even with the watchdog off): Start "
                "shows \"Le réglage de WatchDog est incorrect.\" and switches the use off");
    }
}

// Addresses 0..127 take digital modules and 128..255 analog ones. Each entry carries an input type
// and an output type. The first type that does not match ends the tests of that address, so each
// address gets one warning at most.
void CheckModules(const sorvik::SorvikInstance& r, uint32_t instance, CheckFindings& findings) {
    const std::string where = Key("sorvik_pc32_confmodule_", instance);
    for (uint32_t m = 0; m < 256; ++m) {
        const uint8_t module = r.confmodule[m];
        const uint8_t wanted = m < 128 ? sorvik::kDigitalModule : sorvik::kAnalogModule;
        for (const uint8_t type : {sorvik::InputType(module), sorvik::OutputType(module)}) {
            if (type == sorvik::kNoModule || type == wanted) continue;
            findings.Warn("module-type", instance, where + " address " + Hex2(m),
                          std::string("a module of type ") + std::to_string(type) + " (" +
                              TypeName(type) + ") at a" + (m < 128 ? " digital" : "n analog") +
                              " address: declared to the card, but never exchanged");
            break;
        }
    }
    // Analog addresses come in 32 groups of four from $80. Each member's input and output
    // analog-ness is compared with the group's first address, so $81..$83 are compared with $80.
    // Each group is reported once at most.
    for (uint32_t first = 128; first < 256; first += 4) {
        for (uint32_t m = first + 1; m < first + 4; ++m) {
            const bool inDiffers =
                (sorvik::InputType(r.confmodule[m]) == sorvik::kAnalogModule) !=
                (sorvik::InputType(r.confmodule[first]) == sorvik::kAnalogModule);
            const bool outDiffers =
                (sorvik::OutputType(r.confmodule[m]) == sorvik::kAnalogModule) !=
                (sorvik::OutputType(r.confmodule[first]) == sorvik::kAnalogModule);
            if (!inDiffers && !outDiffers) continue;
            findings.Warn("analog-group", instance, where + " group " + Hex2(first),
                          "addresses " + Hex2(first) + " to " + Hex2(first + 3) +
                              " differ: the cycle exchanges the four channels of a group as its "
                              "first address says");
            break;
        }
    }
}

// Status words that the analog inputs write as well.
void CheckOverlap(const SorvikUse& use, uint32_t instance, CheckFindings& findings) {
    // Six status words start at worderr, and each analog input group takes four words from
    // wordinp. The overlap test runs in 64 bits.
    const uint64_t first = use.record.worderr;
    const uint64_t inputs = 4 * use.AnalogInputGroups().size();
    const uint64_t start = use.record.wordinp;
    // With worderr 100, two input groups and wordinp 104, the inputs span 104..111. Since 104 <
    // 106 and 100 < 112, it warns; wordinp 106 would not.
    if (inputs != 0 && start < first + 6 && first < start + inputs) {
        findings.Warn("overlap", instance, Key("sorvik_pc32_wordinp_", instance),
                      "the analog input words " + std::to_string(start) + ".." +
                          std::to_string(start + inputs - 1) + " include status words " +
                          std::to_string(first) + ".." + std::to_string(first + 5));
    }
}

}  // namespace

// Findings come out in this order: start settings, then the module table, then the overlap.
void CheckSorvikUse(const SorvikUse& use, uint32_t instance, CheckFindings& findings) {
    CheckStartSettings(use.record, instance, findings);
    CheckModules(use.record, instance, findings);
    CheckOverlap(use, instance, findings);
}

}  // namespace refhost::sorvik_plugin
