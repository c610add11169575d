/*
 * Wraps a record in guard bytes before and after it and compares the record with a sealed copy. A
 * driver's writes past the record, or outside its writable bytes, are found, reported to the fault
 * log and undone. Seal must run after the record is filled and before the driver runs, since
 * sealed_ starts as zeros. Check then restores every changed guard and body byte, so each change
 * is reported once.
 */
#include "refhost/guarded_record.h"

#include <cstring>
#include <utility>

namespace refhost {

// Each guard byte depends on its index, and Check recomputes it instead of keeping a stored copy.
uint8_t GuardByte(size_t i) { return static_cast<uint8_t>(0xA5u ^ (i * 0x3Bu)); }

GuardedRecord::GuardedRecord(std::string what, size_t size, std::vector<Field> fields)
    : what_(std::move(what)),
      size_(size),
      fields_(std::move(fields)),
      storage_(kGuardBytes + size + kGuardBytes, 0),
      sealed_(size, 0) {
    // Both guards use the same index-based pattern, so Check compares each side from index 0.
    for (size_t i = 0; i < kGuardBytes; ++i) {
        storage_[i] = GuardByte(i);
        storage_[kGuardBytes + size_ + i] = GuardByte(i);
    }
}

void GuardedRecord::Seal() { std::memcpy(sealed_.data(), Body(), size_); }

std::string GuardedRecord::Describe(size_t first, size_t last) const {
    std::string names;
    for (const Field& field : fields_) {
        // A field is named when it shares any byte with first..last, both ends included.
        if (field.offset <= last && first < field.offset + field.size) {
            if (!names.empty()) names += ", ";
            names += field.name;
        }
    }
    std::string where = first == last
                            ? "byte " + std::to_string(first)
                            : "bytes " + std::to_string(first) + ".." + std::to_string(last);
    return names.empty() ? where : where + " (" + names + ")";
}

void GuardedRecord::Report(FaultLog& faults, const std::string& where, size_t count) {
    faults.Add(FaultKind::Guard, what_ + ": driver wrote " + where + ", " + std::to_string(count) +
                                     " byte(s) changed");
}

bool GuardedRecord::Check(FaultLog& faults, size_t writableOffset, size_t writableSize) {
    bool clean = true;
    // Guards: one report per side.
    for (const bool before : {true, false}) {
        uint8_t* guard = before ? storage_.data() : storage_.data() + kGuardBytes + size_;
        size_t changed = 0;
        for (size_t i = 0; i < kGuardBytes; ++i) {
            if (guard[i] == GuardByte(i)) continue;
            ++changed;
            guard[i] = GuardByte(i);
        }
        if (changed != 0) {
            clean = false;
            Report(faults, before ? "before the record" : "past the end of the record", changed);
        }
    }
    // The body: runs of changed bytes outside the writable range.
    uint8_t* body = Body();
    size_t i = 0;
    while (i < size_) {
        // The writable range is half-open: offset 4 with size 4 allows bytes 4..7.
        const bool writable = i >= writableOffset && i < writableOffset + writableSize;
        if (writable || body[i] == sealed_[i]) {
            ++i;
            continue;
        }
        const size_t first = i;
        size_t changed = 0;
        // A run ends at an unchanged byte or at the writable range. Example: with bytes 4..7
        // writable and bytes 2, 3 and 5 changed, one report names bytes 2..3 and byte 5 is left
        // alone.
        while (i < size_ && !(i >= writableOffset && i < writableOffset + writableSize) &&
               body[i] != sealed_[i]) {
            // Restoring the body keeps the next Check from reporting the same bytes again.
            body[i] = sealed_[i];
            ++changed;
            ++i;
        }
        clean = false;
        Report(faults, Describe(first, i - 1), changed);
    }
    return clean;
}

}  // namespace refhost
