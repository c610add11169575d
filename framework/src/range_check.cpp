// Validation of a first variable number and a count against the
// host's table sizes.
#include "framework/range_check.h"

#include "framework/driver.h"

namespace framework {

int32_t RangeCheck(const HostContext* context, uint32_t first, uint32_t count, uint32_t kind) {
    // Without a context there are no host variables to check against.
    if (context == nullptr) return 0;
    const uint32_t online = context->online;
    if (online == 0) return 1;
    if (kind == 3 || kind > 7) return 0;
    // Low 16 bits of each, added as unsigned: the sum may exceed 65535.
    const uint32_t end = (first & 0xFFFFu) + (count & 0xFFFFu);
    const uint16_t size = context->tableSizes[kind];
    return end <= size ? 1 : 0;
}

int32_t RangeCheck(uint32_t first, uint32_t count, uint32_t kind) {
    return RangeCheck(CurrentContext(), first, count, kind);
}

}  // namespace framework
