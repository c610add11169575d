#include "refhost/guarded_record.h"

#include <algorithm>
#include <cstring>
#include <utility>

namespace refhost {

uint8_t GuardByte(size_t i) { return static_cast<uint8_t>(0xA5u ^ (i * 0x3Bu)); }

GuardedRecord::GuardedRecord(std::string what, size_t size, std::vector<Field> fields)
    : what_(std::move(what)),
      size_(size),
      fields_(std::move(fields)),
      storage_(kGuardBytes + size + kGuardBytes, 0),
      sealed_(size, 0) {
    for (size_t i = 0; i < kGuardBytes; ++i) {
        storage_[i] = GuardByte(i);
        storage_[kGuardBytes + size_ + i] = GuardByte(i);
    }
}

void GuardedRecord::Seal() { std::memcpy(sealed_.data(), Body(), size_); }

std::string GuardedRecord::Describe(size_t first, size_t last) const {
    std::string names;
    for (const Field& field : fields_) {
        if (field.offset <= last && first < field.offset + field.size) {
            if (!names.empty()) names += ", ";
            names += field.name;
        }
    }
    std::string where = first == last ? "byte " + std::to_string(first)
                                      : "bytes " + std::to_string(first) + ".." +
                                            std::to_string(last);
    return names.empty() ? where : where + " (" + names + ")";
}

void GuardedRecord::Report(FaultLog& faults, const std::string& where, size_t count) {
    faults.Add(FaultKind::Guard, what_ + ": driver wrote " + where + ", " +
                                     std::to_string(count) + " byte(s) changed");
}

bool GuardedRecord::Check(FaultLog& faults, size_t writableOffset, size_t writableSize) {
    bool clean = true;
    // Guards: one report per side.
    for (int side = 0; side < 2; ++side) {
        uint8_t* guard = side == 0 ? storage_.data() : storage_.data() + kGuardBytes + size_;
        size_t changed = 0;
        size_t nearest = 0;
        for (size_t i = 0; i < kGuardBytes; ++i) {
            if (guard[i] == GuardByte(i)) continue;
            if (changed == 0 || side == 0) nearest = side == 0 ? kGuardBytes - i : i;
            ++changed;
            guard[i] = GuardByte(i);
        }
        if (changed != 0) {
            clean = false;
            Report(faults,
                   side == 0 ? "before the record (up to " + std::to_string(nearest) +
                                   " bytes before its start)"
                             : "past the end of the record (from its byte " +
                                   std::to_string(size_ + nearest) + ")",
                   changed);
        }
    }
    // The body: runs of changed bytes outside the writable range.
    uint8_t* body = Body();
    size_t i = 0;
    while (i < size_) {
        const bool writable = i >= writableOffset && i < writableOffset + writableSize;
        if (writable || body[i] == sealed_[i]) {
            ++i;
            continue;
        }
        const size_t first = i;
        size_t changed = 0;
        while (i < size_ && !(i >= writableOffset && i < writableOffset + writableSize) &&
               body[i] != sealed_[i]) {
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
