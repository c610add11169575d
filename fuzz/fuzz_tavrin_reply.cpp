// tavrin's reply receiver and read-reply store against arbitrary wire bytes.
//
// A pseudo-terminal pair, opened once: the driver's port layer holds the
// slave side as COM3 (a link in a private TERVOLAN_COM_DIR), the fuzzer plays
// the Modbus slave on the master side. Each input:
//   byte 0  function 3 or 4 (low bit)        byte 4  host table sizes
//   byte 1  typevarexe 0, 1 or 4             byte 5  error word N
//   byte 2  varexe (-16 .. 239)              byte 6  expected slave
//   byte 3  nbvar (0 .. 47)                  byte 7  chunk size seed
//   the rest: the reply bytes (at most 300), written in chunks, one look of
//   the receiver after each chunk has arrived, then the store when complete.
// Invariants (beside the sanitizers; the host tables are heap arrays of their
// exact size): receivedLength stays within 0..100; no host bit call outside
// the input table; a complete normal reply has a right CRC; stored words are
// the reply's registers.
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "frames.h"
#include "framework/host_abi.h"
#include "memory_parameter_file.h"
#include "platform/clock.h"
#include "port_layer.h"
#include "pty_com_link.h"
#include "tavrin_instance.h"

namespace {

constexpr int32_t kPort = 3;
constexpr uint32_t kInputBase = 100;
constexpr uint32_t kOutputBase = 1000;

// The line: the fuzzer writes the slave's bytes on its master side.
ptycom::PtyComLink g_line;
int g_master = -1;

// The host of one input: tables of the sizes it declares.
struct Host {
    framework::HostContext context{};
    std::unique_ptr<uint16_t[]> words;
    uint16_t inputs = 0;
};
Host* g_host = nullptr;

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "fuzz_tavrin_reply: %s\n", what);
    std::abort();
}

void CheckInputBits(uint32_t index, uint32_t count) {
    if (index < kInputBase || index + count > kInputBase + g_host->inputs) {
        Fail("bit call outside the host's input table");
    }
}

int32_t SetBit(uint32_t index, uint32_t) {
    CheckInputBits(index, 1);
    return 0;
}
uint32_t SetBits8(uint32_t index, uint32_t) {
    CheckInputBits(index, 8);
    return index + 8;
}
int32_t GetBit(uint32_t, uint8_t*) { Fail("a read reply reads output bits"); }
uint32_t GetBits8(uint32_t, uint8_t*) { Fail("a read reply reads output bits"); }

void DrainMaster() {
    uint8_t buffer[512];
    while (::read(g_master, buffer, sizeof buffer) > 0) {
    }
}

// Writes all bytes on the master side (they arrive at the driver); false on
// an error or when the pseudo-terminal takes nothing for a second.
bool WriteMaster(const uint8_t* bytes, size_t length) {
    const uint32_t start = platform::TickCount();
    while (length > 0) {
        const ssize_t put = ::write(g_master, bytes, length);
        if (put > 0) {
            bytes += put;
            length -= static_cast<size_t>(put);
            continue;
        }
        if (put < 0 && errno != EAGAIN && errno != EINTR) {
            std::fprintf(stderr, "write: errno %d\n", errno);
            return false;
        }
        if (platform::TickCount() - start > 1000) {
            std::fprintf(stderr, "write: no room, %u bytes waiting\n", tavrin::BytesWaiting(kPort));
            return false;
        }
        pollfd p{g_master, POLLOUT, 0};
        ::poll(&p, 1, 10);
    }
    return true;
}

// Waits until the driver's side holds count bytes; false after a second.
bool WaitWaiting(uint32_t count) {
    const uint32_t start = platform::TickCount();
    while (tavrin::BytesWaiting(kPort) < count) {
        if (platform::TickCount() - start > 1000) return false;
        ::usleep(20);
    }
    return true;
}

void CheckReceived(const tavrin::TavrinInstance& instance) {
    const int32_t received = instance.receivedLength;
    if (received < 0 || received > static_cast<int32_t>(tavrin::kReplyBufferSize)) {
        Fail("receivedLength outside the reply buffer");
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const std::string& folder =
        fuzzsupport::MakeRunFolder("fuzz_tavrin_reply", {"TERVOLAN_COM_DIR"});
    std::string error;
    if (!g_line.Open(ptycom::ComLinkPath(folder, kPort), &error)) Fail(error.c_str());
    g_master = g_line.Master();
    if (tavrin::OpenPort(kPort, 9600, 'N', 8, 1, 0) != kPort) Fail("OpenPort");
    std::atexit([] {
        tavrin::ClosePort(kPort);
        g_line.Close();
    });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 8) return -1;
    static const int32_t kKinds[] = {framework::InputBits, framework::OutputBits, framework::Words};
    tavrin::RequestEntry entry{};
    entry.numescl = data[6];
    entry.numfonc = (data[0] & 1) != 0 ? 4 : 3;
    entry.typevarexe = kKinds[data[1] % 3];
    entry.varexe = static_cast<int32_t>(data[2]) - 16;
    entry.nbvar = data[3] % 48;
    entry.timeout = 100000;

    Host host;
    const uint16_t words = static_cast<uint16_t>(1 + (data[4] & 0x1F));
    host.inputs = static_cast<uint16_t>((data[4] >> 5) * 9);  // 0 .. 63, not whole bytes
    host.words.reset(new uint16_t[words]);
    for (uint16_t i = 0; i < words; ++i) host.words[i] = 0xA5A5;
    host.context.inputBase = kInputBase;
    host.context.outputBase = kOutputBase;
    host.context.words = host.words.get();
    host.context.tableSizes[framework::InputBits] = host.inputs;
    host.context.tableSizes[framework::OutputBits] = 16;
    host.context.tableSizes[framework::Words] = words;
    host.context.setBit = SetBit;
    host.context.setBits8 = SetBits8;
    host.context.getBit = GetBit;
    host.context.getBits8 = GetBits8;
    host.context.runState = framework::kRunStateRunning;
    host.context.online = 1;
    g_host = &host;

    tavrin::TavrinInstance instance{};
    instance.port = kPort;
    instance.errorWord = data[5] < 0xF0 ? static_cast<uint16_t>(data[5] % 40)
                                        : static_cast<uint16_t>(0xFF00 | data[5]);
    instance.requestIndex = 7;

    tavrin::FrameArea frame{};
    if (!tavrin::BuildReadFrame(entry, frame)) Fail("a read of at most 47 registers refused");
    uint32_t lastSent = 0;
    tavrin::SendRequest(instance, frame.bytes, frame.length, frame.replyLength, entry.numescl,
                        entry.timeout, lastSent);
    DrainMaster();

    const uint8_t* wire = data + 8;
    size_t left = size - 8 < 300 ? size - 8 : 300;
    const size_t chunk = 1 + data[7] % 16;
    int32_t result = tavrin::kReplyWaiting;
    while (left > 0 && result == tavrin::kReplyWaiting) {
        const size_t n = left < chunk ? left : chunk;
        const uint32_t before = tavrin::BytesWaiting(kPort);
        if (!WriteMaster(wire, n)) Fail("write on the master side");
        wire += n;
        left -= n;
        if (!WaitWaiting(before + static_cast<uint32_t>(n))) Fail("bytes did not arrive");
        result = tavrin::ReceiveReply(instance, &host.context);
        CheckReceived(instance);
    }
    if (result == tavrin::kReplyComplete) {
        const int32_t length = instance.receivedLength;
        if (instance.errorFrame == 0) {
            if (length < 2) Fail("complete normal reply shorter than its CRC");
            const uint16_t crc =
                tavrin::CrcOf(instance.replyBuffer, static_cast<size_t>(length - 2));
            if (instance.replyBuffer[length - 2] != (crc & 0xFF) ||
                instance.replyBuffer[length - 1] != (crc >> 8)) {
                Fail("complete normal reply with a wrong CRC");
            }
        }
        tavrin::StoreReadReply(instance, entry, &host.context);
        CheckReceived(instance);
        if (instance.errorFrame == 0 && entry.typevarexe != framework::InputBits) {
            int32_t registers = instance.replyBuffer[2] / 2;
            if (registers > (length - 5) / 2) registers = (length - 5) / 2;
            for (int32_t i = 0; i < registers; ++i) {
                const int64_t n = static_cast<int64_t>(entry.varexe) + i;
                if (n < 0 || n >= words || n == instance.errorWord || n == instance.errorWord + 1) {
                    continue;
                }
                const uint16_t value = static_cast<uint16_t>(instance.replyBuffer[3 + 2 * i] << 8 |
                                                             instance.replyBuffer[4 + 2 * i]);
                if (host.words[n] != value) Fail("stored word differs from the reply");
            }
        }
    }
    tavrin::PurgePort(kPort, 0xF);
    DrainMaster();
    g_host = nullptr;
    return 0;
}
