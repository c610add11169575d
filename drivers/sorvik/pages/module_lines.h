// The lines of the stations page's two lists: one per digital module address
// and one per analog group, each with the host variables its modules take.
#pragma once

#include <string>

#include "sorvik_instance.h"

namespace sorvik::pages {

inline constexpr int kDigitalLines = 128;  // addresses 00 to 7F
inline constexpr int kAnalogLines = 32;    // groups 80, 84, ... FC
inline constexpr uint32_t kFirstAnalogAddress = 128;
inline constexpr uint32_t kGroupAddresses = 4;

// The module address of line `line` of the digital or the analog list.
inline uint32_t DigitalAddress(int line) { return static_cast<uint32_t>(line); }
inline uint32_t AnalogAddress(int line) {
    return kFirstAnalogAddress + kGroupAddresses * static_cast<uint32_t>(line);
}

// Walks the module table as the exchange packs it: each digital input
// (output) module takes the next 8 bits from boolinp (boolout), each analog
// input (output) group the next 4 words from wordinp (wordout). Lines read
// "03 - I0008 / O0000" and "84 - I M0214 / O M0210".
class ModuleLines {
public:
    explicit ModuleLines(const SorvikInstance& instance);
    std::string NextDigital(uint32_t address);  // call for 0, 1, ... 127
    std::string NextAnalog(uint32_t address);   // call for 128, 132, ... 252

private:
    const SorvikInstance& instance_;
    uint32_t bitIn_, bitOut_, wordIn_, wordOut_;
};

}  // namespace sorvik::pages
