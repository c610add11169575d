// svpcprobe: a test driver that reaches an SV-PC card through the host's
// HostService, the way the card's driver does, so that a test of the
// reference host can show a simulated card answering behind its card bus.
//
// Start, on the card whose base address is the instance number:
//   1. reads the signature registers 976..980 with one block read (code 2);
//   2. sends the query 0x4F (number of stations): parameter bytes with one
//      block write (code 3), the code with a byte write (code 1), and waits
//      for the command register to read 0 and the ready register 0xFF with
//      byte reads (code 0), polling for at most 2000 ms per wait;
//   3. puts the answer into host word 0 (when the word table has one).
// It returns 0 when the signature read "SV-PC" and the query was answered,
// else -1. Every other handler does nothing and returns 0; Configure fails.
#include <cstdint>
#include <cstring>

#include "framework/driver.h"
#include "framework/host_service.h"
#include "framework/host_variables.h"
#include "platform/clock.h"

namespace svpcprobe {
namespace {

constexpr uint16_t kRecordSize = 8;
constexpr uint16_t kNumberOffset = 0;
constexpr uint16_t kCapacity = 4;
constexpr uint32_t kWaitLimitMs = 2000;

uint32_t Address(uint32_t base, uint32_t r) { return base + (r / 16) * 1024 + r % 16; }

uint8_t ReadRegister(uint32_t base, uint32_t r) {
    return framework::CardReadByte(Address(base, r));
}

bool PollUntil(uint32_t base, uint32_t r, uint8_t wanted) {
    const uint32_t start = platform::TickCount();
    while (ReadRegister(base, r) != wanted) {
        if (platform::TickCount() - start > kWaitLimitMs) return false;
    }
    return true;
}

int32_t Start(framework::DriverInstance* instance) {
    if (!framework::HostServiceAvailable()) return -1;
    uint32_t base = 0;
    std::memcpy(&base, reinterpret_cast<const uint8_t*>(instance) + kNumberOffset, sizeof base);

    uint8_t signature[5] = {};
    framework::CardReadBlock(Address(base, 976), signature, 5);
    if (std::memcmp(signature, "SV-PC", 5) != 0) return -1;

    if (!PollUntil(base, 1023, 0) || !PollUntil(base, 968, 0xFF)) return -1;
    uint8_t parameters[2] = {0, 0};  // registers 974 and 975
    framework::CardWriteBlock(Address(base, 974), parameters, 2);
    framework::CardWriteByte(Address(base, 1023), 0x4F);
    if (!PollUntil(base, 1023, 0) || !PollUntil(base, 968, 0xFF)) return -1;
    framework::WriteWord(framework::CurrentContext(), 0, ReadRegister(base, 960));
    return 0;
}

}  // namespace
}  // namespace svpcprobe

FRAMEWORK_DEFINE_DRIVER(svpcprobe::kRecordSize, svpcprobe::kNumberOffset, svpcprobe::kCapacity,
                        "SVPCPROBE.HLP",
                        {
                            .startRun = svpcprobe::Start,
                            .stopRun = framework::NoAction,
                            .clearOutputs = framework::NoAction,
                            .preRead = framework::NoAction,
                            .readInputs = framework::NoAction,
                            .writeOutputs = framework::NoAction,
                            .reserved5 = framework::NoAction,
                            .reserved6 = framework::NoAction,
                            .createDefault = framework::NoAction,
                            .createAndLoad = framework::NoAction,
                            .saveParameters = framework::NoAction,
                            .closeInstance = framework::NoAction,
                            .showSheet = nullptr,
                        })
