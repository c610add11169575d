// What a scenario sets: the kind of each channel, absent equipment, the
// statuses initbus and exitbus answer in turn, scripted failures and counts,
// identification texts, logging; and the memory it fills. Parsed from text
// (scenario_parser.h) and applied by the stand-in.
#pragma once

#include <array>
#include <bitset>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "applicom.h"
#include "function_table.h"

namespace applicomsim {

enum class ChannelKind : uint8_t { Memory, Modbus, Absent };

struct ChannelSetting {
    ChannelKind kind = ChannelKind::Memory;
    std::string host;  // Modbus only
    std::string port;
    int timeoutMs = 500;

    bool operator==(const ChannelSetting&) const = default;
};

// Statuses answered one after the other, the last one for ever after.
struct StatusSequence {
    std::vector<uint16_t> statuses{0};
    size_t next = 0;

    uint16_t Take() {
        const uint16_t status = statuses[next];
        if (next + 1 < statuses.size()) ++next;
        return status;
    }
};

inline constexpr int kAny = -1;
inline constexpr size_t kMaxRules = 64;

// fail: the call answers status instead of being made; count: the count
// argument is set to value on return. Fires on every every-th matching call.
struct Rule {
    enum class Type : uint8_t { Fail, Count };
    Type type = Type::Fail;
    int function = kAny;  // a FunctionId
    int channel = kAny;
    int equipment = kAny;  // a call without an equipment matches only kAny
    uint16_t value = 0;
    uint32_t every = 1;
    uint32_t matched = 0;

    bool Matches(Type wanted, FunctionId id, int callChannel, int callEquipment) const {
        return type == wanted && (function == kAny || function == static_cast<int>(id)) &&
               (channel == kAny || channel == callChannel) &&
               (equipment == kAny || equipment == callEquipment);
    }
    // Counts a matching call; true when this one fires.
    bool Fires() { return ++matched % every == 0; }
};

struct Scenario {
    std::array<ChannelSetting, APPLICOM_CHANNELS> channels{};
    std::bitset<APPLICOM_CHANNELS * APPLICOM_EQUIPMENTS> absent;
    StatusSequence initbus;
    StatusSequence exitbus;
    std::vector<Rule> rules;
    std::map<int, std::string> identTexts;  // key channel * 256 + equipment
    bool logging = false;

    bool Absent(int channel, int equipment) const {
        return absent[channel * APPLICOM_EQUIPMENTS + equipment];
    }
};

// Items to store in an area when the scenario is applied, as the control
// API's poke takes them.
struct MemoryFill {
    uint16_t channel = 0;
    uint16_t equipment = 0;
    Area area = Area::Word;
    uint32_t address = 0;
    uint32_t count = 0;
    std::vector<uint8_t> items;
};

}  // namespace applicomsim
