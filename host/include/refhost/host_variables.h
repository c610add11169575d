// The PLC application's variables as the host keeps them: input bits, output
// bits and 16-bit words, and the four bit functions of the host interface.
//
// Inputs and outputs share one bit space: input n is host bit inputBase + n,
// output n is host bit outputBase + n. A bit function given an index outside
// both ranges (or a null pointer) writes nothing in the host, counts a fault
// and goes on as the interface describes (setBits8 and getBits8 still return
// index + 8; a byte read from outside reads as 0).
//
// The bit functions have no context argument: they reach the variables made
// current for the DriverEntry call in progress (ScopedCurrent). Called while
// none is current they count a process-wide orphan call and do nothing else.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "framework/host_abi.h"
#include "refhost/fault_log.h"

namespace refhost {

struct VariableCounts {
    uint32_t inputs = 64;
    uint32_t outputs = 64;
    uint32_t words = 256;
    uint32_t inputBase = 0;
    // Host bit index of output 0; kOutputsAfterInputs puts the outputs right
    // after the inputs.
    uint32_t outputBase = kOutputsAfterInputs;
    static constexpr uint32_t kOutputsAfterInputs = UINT32_MAX;
};

class HostVariables {
public:
    static constexpr uint32_t kMaxCount = 65535;  // tableSizes are 16-bit
    static constexpr size_t kGuardWords = 8;      // each side of the word table
    static constexpr uint16_t kWordGuard = 0xA5C3;

    // Throws std::invalid_argument when a count exceeds kMaxCount or the two
    // bit ranges overlap or leave the 32-bit index space.
    HostVariables(const VariableCounts& counts, FaultLog& faults);
    HostVariables(const HostVariables&) = delete;
    HostVariables& operator=(const HostVariables&) = delete;

    uint32_t InputBase() const { return inputBase_; }
    uint32_t OutputBase() const { return outputBase_; }
    uint32_t InputCount() const { return static_cast<uint32_t>(inputs_.size()); }
    uint32_t OutputCount() const { return static_cast<uint32_t>(outputs_.size()); }
    uint32_t WordCount() const { return wordCount_; }

    // The interface's bit functions, on these variables.
    int32_t SetBit(uint32_t index, uint32_t value);
    uint32_t SetBits8(uint32_t index, uint32_t byte);
    int32_t GetBit(uint32_t index, uint8_t* out);
    uint32_t GetBits8(uint32_t index, uint8_t* out);

    // The application's side: by variable number; numbers out of range are
    // ignored (read as off).
    bool Input(uint32_t n) const;
    void SetInput(uint32_t n, bool on);
    bool Output(uint32_t n) const;
    void SetOutput(uint32_t n, bool on);
    // The byte that getBit hands back for output n: a host may keep any
    // non-zero value for "on".
    void SetOutputByte(uint32_t n, uint8_t value);
    void ClearOutputs();
    uint16_t* Words() { return words_.data() + kGuardWords; }
    const uint16_t* Words() const { return words_.data() + kGuardWords; }

    // "0110...": input (output) 0 first.
    std::string InputString() const;
    std::string OutputString() const;

    // Reports (as Guard faults) and repairs any change to the guard words
    // around the word table. True when they were intact.
    bool CheckWordGuards();

    // The process-wide current variables, reached by the functions below.
    static HostVariables* Current();
    class ScopedCurrent {
    public:
        explicit ScopedCurrent(HostVariables* variables);
        ~ScopedCurrent();
        ScopedCurrent(const ScopedCurrent&) = delete;
        ScopedCurrent& operator=(const ScopedCurrent&) = delete;

    private:
        HostVariables* previous_;
    };
    // Calls made while no variables were current, since the process started.
    static uint64_t OrphanCalls();

    // The four functions handed to drivers in HostContext.
    static int32_t TV_CDECL SetBitEntry(uint32_t index, uint32_t value);
    static uint32_t TV_CDECL SetBits8Entry(uint32_t index, uint32_t byte);
    static int32_t TV_CDECL GetBitEntry(uint32_t index, uint8_t* out);
    static uint32_t TV_CDECL GetBits8Entry(uint32_t index, uint8_t* out);

private:
    uint8_t* BitAt(uint32_t index);
    void BitFault(const char* function, uint32_t index, const char* what);

    FaultLog& faults_;
    uint32_t inputBase_;
    uint32_t outputBase_;
    uint32_t wordCount_;
    std::vector<uint8_t> inputs_;  // one byte per bit, 0 or 1
    std::vector<uint8_t> outputs_;
    std::vector<uint16_t> words_;  // guard words, the table, guard words
};

}  // namespace refhost
