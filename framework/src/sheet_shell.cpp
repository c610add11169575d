// The configuration-sheet shell.
#include <cstdlib>
#include <cstring>

#include "framework/driver.h"
#include "platform/messages.h"

namespace framework {

// Memory policy: when the scratch block cannot be
// obtained, the sheet is not opened and the result is -1, as for a sheet that
// failed to open.
int32_t ConfigureInstance(DriverInstance* instance, uint32_t instanceNumber) {
    const DriverDefinition& driver = ThisDriver();
    if (instance == nullptr || driver.handlers.showSheet == nullptr) return -1;
    const size_t size = Descriptor().recordSize;
    // One zero-filled block: working in the first half, reference in the second.
    auto* block = static_cast<uint8_t*>(std::calloc(2, size != 0 ? size : 1));
    if (block == nullptr) return -1;
    std::memcpy(block, instance, size);
    std::memcpy(block + size, instance, size);
    SheetContext sheet{instance, reinterpret_cast<DriverInstance*>(block),
                       reinterpret_cast<DriverInstance*>(block + size)};
    const int32_t r = driver.handlers.showSheet(platform::ActiveWindow(), &sheet, instanceNumber);
    std::free(block);
    return r;
}

}  // namespace framework
