// A tavrin use as the host sees it: its settings copied out of a record that
// tavrin's settings description loaded, and how its requests read.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "refhost/driver_plugin.h"

namespace refhost::tavrin_plugin {

inline constexpr int32_t kMaxReadRegisters = 47;   // 5 + 2q bytes in the 100-byte reply buffer
inline constexpr int32_t kMaxWriteRegisters = 95;  // 9 + 2q bytes in the 200-byte frame area
inline constexpr uint32_t kCapacity = 10;
inline constexpr int32_t kVariableInputs = 0;
inline constexpr int32_t kVariableOutputs = 1;
inline constexpr int32_t kVariableWords = 4;

struct Request {
    int32_t position = 0;
    uint8_t slave = 0;
    uint8_t function = 0;
    int32_t varexe = 0;
    int32_t varescl = 0;
    int32_t nbvar = 0;
    int32_t typevarexe = 0;
    int32_t periode = 0;
    int32_t timeout = 0;

    bool Read() const { return function == 3 || function == 4; }
    bool Write() const { return function == 16; }
    bool Sent() const { return Read() || Write(); }
    // Registers the frame carries, from the whole stored count (negative: -1).
    int64_t Registers() const;
    bool TooLarge() const;
    // "read holding registers 0..7 of slave 1 -> words 0..7"
    std::string Describe() const;
    // The host variables it reads or writes, when it is sent (Span without
    // the description).
    bool Variables(VariableUse* use) const;
    bool Span(VariableUse* use) const;
};

struct Frame {
    int32_t position = 0;
    uint8_t slave = 0;
    uint8_t function = 0;
    int32_t periode = 0;
    int32_t timeout = 0;
    std::string text;
};

struct TavrinSettings {
    bool fromFile = false;
    int32_t port = 0;
    int32_t speed = 0;
    char parity = 'N';
    int32_t format = 8;
    int32_t stop = 1;
    uint16_t errorWord = 0;
    std::vector<Request> requests;
    std::vector<Frame> watchdogs;
    std::vector<Frame> initFrames;
};

// The settings of a record loaded through tavrin's description.
TavrinSettings SettingsOfRecord(const void* record);
// What CreateDefault makes: the first free port (unknown here), 9600 baud,
// 8N1, error words 0 and 1, one empty request, watch-dog and frame.
TavrinSettings DefaultSettings();

// "COM3" for a port number, "port 65535" for another number.
std::string PortName(int32_t port);

}  // namespace refhost::tavrin_plugin
