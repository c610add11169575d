/*
 * Builds the fixture around a pseudo-terminal on kPort and gives the slave-side helpers. SetUp
 * makes a private directory under /tmp and points TERVOLAN_COM_DIR at it. It creates the pty link
 * there, then has the driver's port layer open kPort at 9600, N, 8, 1. TearDown undoes these steps
 * in reverse order. Step runs one exchange cycle after the line falls silent, and NormalReply
 * builds the frame a conforming slave would send back.
 */
#include "wire_fixture.h"

#include <stdlib.h>
#include <unistd.h>

#include "entry_lists.h"
#include "exchange_cycle.h"
#include "list_helpers.h"
#include "platform/clock.h"
#include "port_layer.h"

namespace tavrintest {

void WireTest::SetUp() {
    char pattern[] = "/tmp/tavrin-wire-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    dir_ = pattern;
    // Set before the link is created and the port opened, so that both resolve the COM path inside
    // this directory rather than a shared one.
    setenv("TERVOLAN_COM_DIR", dir_.c_str(), 1);
    link_ = std::make_unique<modbussim::PtyLink>(ptycom::ComLinkPath(dir_, kPort));
    ResetInstance();
    ASSERT_EQ(tavrin::OpenPort(kPort, 9600, 'N', 8, 1, 1), kPort);
}

void WireTest::TearDown() {
    tavrin::ClosePort(kPort);
    ClearLists();
    link_.reset();
    rmdir(dir_.c_str());
}

void WireTest::ClearLists() { tavrintest::ClearLists(instance_); }

void WireTest::ResetInstance() {
    ClearLists();
    // The old instance's lists are released first, because the assignment replaces instance_ and
    // would otherwise lose them.
    instance_ = InstanceOnPort(kPort, kErrorWord);
    host_.Word(kErrorWord) = kUntouched;
    host_.Word(kErrorWord + 1) = kUntouched;
}

bool WireTest::WaitWaiting(uint32_t count, int limitMs) {
    const uint32_t start = platform::TickCount();
    while (tavrin::BytesWaiting(kPort) < count) {
        // The unsigned subtraction still gives the elapsed time when the tick counter wraps
        // between the two readings.
        if (platform::TickCount() - start > static_cast<uint32_t>(limitMs)) return false;
        usleep(100);
    }
    return true;
}

bool WireTest::Step(uint32_t command) {
    // As a host cycling every millisecond would: a frame goes out once the
    // line has been silent long enough (port_layer.h).
    const uint32_t start = platform::TickCount();
    while (!tavrin::LineSilent(kPort) && platform::TickCount() - start < 100) usleep(200);
    // A frame counts as sent only when the instance went from idle (expectedLength 0) to expecting
    // a reply. A step that continues an exchange already under way answers false.
    const bool idle = instance_.expectedLength == 0;
    tavrin::ExchangeStep(instance_, host_.context(), command);
    return idle && instance_.expectedLength != 0;
}

std::vector<uint8_t> WithCrc(std::vector<uint8_t> bytes) {
    modbussim::AppendCrc(bytes);
    return bytes;
}

std::vector<uint8_t> NormalReply(const std::vector<uint8_t>& request, uint16_t base) {
    // Eight bytes is the shortest request: slave, function, two address bytes, two count or value
    // bytes, and the CRC. Anything shorter gets an empty reply.
    if (request.size() < 8) return {};
    if (request[1] == 3 || request[1] == 4) {
        // Only the low byte of the quantity is used. Example: quantity 2 with base 0x0100 gives
        // byte count 4 and then 01 00 01 01.
        const int count = request[5];
        std::vector<uint8_t> reply{request[0], request[1], static_cast<uint8_t>(2 * count)};
        for (int i = 0; i < count; ++i) {
            const uint16_t value = static_cast<uint16_t>(base + i);
            reply.push_back(static_cast<uint8_t>(value >> 8));
            reply.push_back(static_cast<uint8_t>(value));
        }
        return WithCrc(reply);
    }
    // Any other function echoes the first six request bytes (slave, function, address, value or
    // quantity) with a fresh CRC.
    return WithCrc({request.begin(), request.begin() + 6});
}

}  // namespace tavrintest
