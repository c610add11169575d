// A record that the host lends to a driver for one call (HostContext, a
// DriverSlot, the parameter-file path), laid between guard bytes. After the
// call Check compares the guards with their pattern and the record with what
// the host had put in it: every byte the driver changed outside the fields it
// may write is reported, then the host's bytes are put back.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "refhost/fault_log.h"

namespace refhost {

class GuardedRecord {
public:
    static constexpr size_t kGuardBytes = 16;

    struct Field {
        size_t offset;
        size_t size;
        const char* name;
    };

    // what names the record in messages ("HostContext"); fields name its
    // byte ranges (a byte outside every field is named by its offset).
    GuardedRecord(std::string what, size_t size, std::vector<Field> fields);

    uint8_t* Body() { return storage_.data() + kGuardBytes; }
    const uint8_t* Body() const { return storage_.data() + kGuardBytes; }
    size_t Size() const { return size_; }

    // Takes the body as it is now as the host's content.
    void Seal();
    // Reports each run of changed bytes as a Guard fault, except in the byte
    // range [writableOffset, writableOffset + writableSize), whose new
    // content is kept; puts everything else back. True when nothing was
    // reported.
    bool Check(FaultLog& faults, size_t writableOffset = 0, size_t writableSize = 0);

private:
    std::string Describe(size_t first, size_t last) const;  // body offsets, inclusive
    void Report(FaultLog& faults, const std::string& where, size_t count);

    std::string what_;
    size_t size_;
    std::vector<Field> fields_;
    std::vector<uint8_t> storage_;  // guard, body, guard
    std::vector<uint8_t> sealed_;
};

// The guard pattern byte at position i of a guard.
uint8_t GuardByte(size_t i);

}  // namespace refhost
