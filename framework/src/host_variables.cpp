// Bounded access to the host's variables.
#include "framework/host_variables.h"

namespace framework {
namespace {

uint32_t InputCount(const HostContext* context) { return context->tableSizes[InputBits]; }
uint32_t OutputCount(const HostContext* context) { return context->tableSizes[OutputBits]; }

// first .. first + width - 1 all below size, without wrapping.
bool RunFits(uint32_t first, uint32_t width, uint32_t size) {
    return uint64_t{first} + width <= size;
}

}  // namespace

bool WordExists(const HostContext* context, uint32_t n) {
    return context != nullptr && context->words != nullptr && n < context->tableSizes[Words];
}

bool WriteWord(const HostContext* context, uint32_t n, uint16_t value) {
    if (!WordExists(context, n)) return false;
    context->words[n] = value;
    return true;
}

uint16_t ReadWord(const HostContext* context, uint32_t n) {
    return WordExists(context, n) ? context->words[n] : uint16_t{0};
}

bool SetInputBit(const HostContext* context, uint32_t n, bool on) {
    if (context == nullptr || context->setBit == nullptr || n >= InputCount(context)) return false;
    context->setBit(context->inputBase + n, on ? 1u : 0u);
    return true;
}

bool SetInputBits8(const HostContext* context, uint32_t n, uint8_t byte) {
    if (context == nullptr) return false;
    if (context->setBits8 != nullptr && RunFits(n, 8, InputCount(context))) {
        context->setBits8(context->inputBase + n, byte);
        return true;
    }
    for (uint32_t i = 0; i < 8; ++i) {
        if (!RunFits(n, i + 1, InputCount(context))) break;
        SetInputBit(context, n + i, ((byte >> i) & 1u) != 0);
    }
    return false;
}

bool GetOutputBit(const HostContext* context, uint32_t n) {
    if (context == nullptr || context->getBit == nullptr || n >= OutputCount(context)) return false;
    uint8_t value = 0;
    context->getBit(context->outputBase + n, &value);
    return value != 0;
}

uint8_t GetOutputBits8(const HostContext* context, uint32_t n) {
    if (context == nullptr) return 0;
    uint8_t byte = 0;
    if (context->getBits8 != nullptr && RunFits(n, 8, OutputCount(context))) {
        context->getBits8(context->outputBase + n, &byte);
        return byte;
    }
    for (uint32_t i = 0; i < 8; ++i) {
        if (!RunFits(n, i + 1, OutputCount(context))) break;
        if (GetOutputBit(context, n + i)) byte = static_cast<uint8_t>(byte | (1u << i));
    }
    return byte;
}

uint32_t SetInputBytes(const HostContext* context, uint32_t first, const uint8_t* bytes,
                       uint32_t count) {
    if (context == nullptr || context->setBits8 == nullptr || bytes == nullptr) return 0;
    const uint32_t size = InputCount(context);
    uint32_t index = context->inputBase + first;
    uint32_t stored = 0;
    for (; stored < count; ++stored) {
        const uint32_t input = index - context->inputBase;  // wraps far out when the host
        if (!RunFits(input, 8, size)) break;                // returns an index below the base
        index = context->setBits8(index, bytes[stored]);
    }
    return stored;
}

uint32_t GetOutputBytes(const HostContext* context, uint32_t first, uint8_t* bytes,
                        uint32_t count) {
    if (bytes == nullptr) return 0;
    for (uint32_t k = 0; k < count; ++k) bytes[k] = 0;
    if (context == nullptr || context->getBits8 == nullptr) return 0;
    const uint32_t size = OutputCount(context);
    uint32_t index = context->outputBase + first;
    uint32_t read = 0;
    for (; read < count; ++read) {
        const uint32_t output = index - context->outputBase;
        if (!RunFits(output, 8, size)) break;
        index = context->getBits8(index, &bytes[read]);
    }
    return read;
}

}  // namespace framework
