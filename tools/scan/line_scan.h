// The line scan: on one port, for each speed and parity asked, a harmless
// read (one register, function 3 or 4) to each slave number asked, with a
// short time-out; who answers, and how. Through the platform's serial layer,
// so that it runs on the PLC PC's own ports as well as natively.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "line_timing.h"

namespace linescan {

struct ScanPlan {
    int port = 1;
    std::vector<uint32_t> bauds{9600, 19200};
    std::vector<char> parities{'N', 'E'};
    uint8_t dataBits = 8;
    uint8_t stopBits = 1;
    std::vector<int> slaves;  // 1 to 247
    uint8_t function = 3;
    uint16_t address = 0;
    uint32_t timeoutMs = 100;
};

enum class Answer {
    Normal,      // the register, right CRC
    Exception,   // an exception reply: a slave is there
    OtherSlave,  // a readable reply carrying another slave number
    Garbled,     // bytes, but no readable reply: often the wrong speed or parity
    Silent,
};
const char* AnswerName(Answer answer);  // "answers", "exception", ...

struct Probe {
    uint32_t baud = 0;
    char parity = 'N';
    int slave = 0;
    Answer answer = Answer::Silent;
    uint16_t value = 0;         // Normal: the register
    uint8_t exceptionCode = 0;  // Exception
    int answeredBy = 0;         // the slave number in the reply
    std::vector<uint8_t> reply;
    uint32_t responseMs = 0;
};

// Longest time a plan can take (every probe silent), in milliseconds.
uint64_t WorstCaseMs(const ScanPlan& plan);

// Called before each probe (progress) and after it (result).
struct ScanObserver {
    std::function<void(uint32_t baud, char parity, int slave, size_t done, size_t total)> before;
    std::function<void(const Probe& probe)> after;
    std::function<bool()> stopRequested;
};

// Runs the plan; the probes that heard something (every answer but Silent).
// False with *error when the port cannot be opened or set.
bool RunScan(const ScanPlan& plan, const ScanObserver& observer, std::vector<Probe>* heard,
             std::string* error);

// "1-5,9,20-22" into numbers from low to high, within [low, high]; false for
// anything else.
bool ParseNumberList(const std::string& text, int low, int high, std::vector<int>* numbers);

}  // namespace linescan
