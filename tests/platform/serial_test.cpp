// platform/serial.h natively, against pseudo-terminal pairs: COMn is a link
// $TERVOLAN_COM_DIR/com<n> to a pty slave, the test plays the far end on the
// master. TERVOLAN_COM_DIR always points at the test's own folder, so no test
// can reach a real serial device.
#include "platform/serial.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/resource.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "pty_com_link.h"

namespace fs = std::filesystem;
namespace serial = platform::serial;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

namespace {

// All ones in 32 bits. As readInterval with readTotalMultiplier 0, it selects the non-blocking
// read modes seen in ReadTimeouts. A total constant of 0 returns at once with whatever is queued.
// A non-zero constant returns as soon as any byte is there, or waits that long for the first one.
constexpr uint32_t kMax = 0xFFFFFFFFu;

// Whole milliseconds since `since`, truncated by duration_cast.
long ElapsedMs(Clock::time_point since) {
    return static_cast<long>(
        std::chrono::duration_cast<milliseconds>(Clock::now() - since).count());
}

// User plus system CPU time of the whole process, all threads together, in seconds. The
// microsecond parts are added before dividing by 1e6, so two fractions above half a second still
// add correctly.
double CpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Each test gets its own folder holding links com1 and com2 to fresh pty slaves, with
// TERVOLAN_COM_DIR pointing at that folder. Any handle opened through OpenPort is closed in
// TearDown.
class Serial : public ::testing::Test {
protected:
    void SetUp() override {
        auto stamp = Clock::now().time_since_epoch().count();
        dir_ = fs::temp_directory_path() / ("tervolan_serial_" + std::to_string(stamp));
        fs::create_directories(dir_);
        // Must be set before any port is opened, since port paths are resolved inside this folder.
        ASSERT_EQ(::setenv("TERVOLAN_COM_DIR", dir_.c_str(), 1), 0);
        // AddPty is called for 1 and then 2, which is what lets Master(n) index lines_ by n-1.
        for (int n = 1; n <= 2; ++n) AddPty(n);
    }

    void TearDown() override {
        // Handles still open are closed before the pty pairs behind them are dropped.
        for (serial::Handle port : open_) serial::Close(port);
        lines_.clear();
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    // A pty pair behind com<n>; returns the master (the far end).
    int AddPty(int n) {
        // A deque keeps references to earlier elements valid when more are added at the end, so
        // both this reference and the links made before stay usable.
        ptycom::PtyComLink& line = lines_.emplace_back();
        std::string error;
        EXPECT_TRUE(line.Open(ptycom::ComLinkPath(dir_.string(), n), &error)) << error;
        return line.Master();
    }

    // Valid only for n of 1 or 2, the two pairs that SetUp made.
    int Master(int n) const { return lines_[static_cast<size_t>(n - 1)].Master(); }

    serial::Handle OpenPort(int n, serial::OpenMode mode = serial::OpenMode::Plain) {
        serial::Handle port = serial::Open(n, mode);
        // A failed open prints the error code. Only non-null handles are tracked for TearDown.
        EXPECT_NE(port, nullptr) << "COM" << n << " error " << serial::LastError();
        if (port != nullptr) open_.push_back(port);
        return port;
    }

    void CloseTracked(serial::Handle port) {
        EXPECT_TRUE(serial::Close(port));
        // Removing the handle from open_ stops TearDown from closing it a second time.
        std::erase(open_, port);
    }

    static void Send(int master, const std::string& bytes) {
        ASSERT_EQ(::write(master, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }

    // Reads from the far end until count bytes came or timeoutMs passed.
    static std::string Receive(int master, size_t count, int timeoutMs = 2000) {
        std::string got;
        auto start = Clock::now();
        while (got.size() < count && ElapsedMs(start) < timeoutMs) {
            pollfd fd{master, POLLIN, 0};
            if (::poll(&fd, 1, 10) > 0) {
                char buffer[4096];
                ssize_t n = ::read(master, buffer, std::min(sizeof buffer, count - got.size()));
                if (n > 0) got.append(buffer, static_cast<size_t>(n));
            }
        }
        return got;
    }

    // ClearErrors with a null error pointer serves here as a query of the input-queue count.
    static uint32_t InQueue(serial::Handle port) {
        serial::QueueStatus status{};
        EXPECT_TRUE(serial::ClearErrors(port, nullptr, &status));
        return status.inQueue;
    }

    // Waits until the port's input queue holds count bytes.
    static void WaitInQueue(serial::Handle port, uint32_t count) {
        auto start = Clock::now();
        while (InQueue(port) < count && ElapsedMs(start) < 2000) {
            std::this_thread::sleep_for(milliseconds(1));
        }
        ASSERT_EQ(InQueue(port), count);
    }

    fs::path dir_;
    std::deque<ptycom::PtyComLink> lines_;
    std::vector<serial::Handle> open_;
};

TEST_F(Serial, Naming) {
    EXPECT_EQ(serial::DevicePath(3), (dir_ / "com3").string());
    // Non-null here because SetUp set it.
    std::string saved = std::getenv("TERVOLAN_COM_DIR");
    ::unsetenv("TERVOLAN_COM_DIR");
    // Without the variable, COMn maps to /dev/ttyS(n-1), so COM1 gives ttyS0 and COM9 gives ttyS8.
    EXPECT_EQ(serial::DevicePath(1), "/dev/ttyS0");
    EXPECT_EQ(serial::DevicePath(9), "/dev/ttyS8");
    ::setenv("TERVOLAN_COM_DIR", saved.c_str(), 1);  // before anything opens
}

TEST_F(Serial, MissingPortsAndNullHandles) {
    // 0 and -1 are not port numbers, and com3 and com9 have no link. Each case is reported as file
    // not found.
    for (int n : {0, -1, 3, 9}) {
        EXPECT_EQ(serial::Open(n, serial::OpenMode::Plain), nullptr) << n;
        EXPECT_EQ(serial::LastError(), serial::kErrorFileNotFound) << n;
    }
    // A link that points at nothing also counts as a missing port, in overlapped mode as in plain
    // mode.
    fs::create_symlink(dir_ / "no_such_device", dir_ / "com4");
    EXPECT_EQ(serial::Open(4, serial::OpenMode::Overlapped), nullptr);
    EXPECT_EQ(serial::LastError(), serial::kErrorFileNotFound);

    serial::LineState state{};
    serial::Timeouts timeouts{};
    uint32_t value = 0;
    uint8_t byte = 0;
    // Every call runs once while the vector is built, in the listed order, each with a null
    // handle, and every one must return false.
    const std::vector<std::pair<const char*, bool>> calls = {
        {"Close", serial::Close(nullptr)},
        {"GetState", serial::GetState(nullptr, state)},
        {"SetState", serial::SetState(nullptr, state)},
        {"GetTimeouts", serial::GetTimeouts(nullptr, timeouts)},
        {"SetTimeouts", serial::SetTimeouts(nullptr, timeouts)},
        {"SetQueueSizes", serial::SetQueueSizes(nullptr, 1, 1)},
        {"Purge", serial::Purge(nullptr, serial::kPurgeRxClear)},
        {"ClearErrors", serial::ClearErrors(nullptr, nullptr, nullptr)},
        {"Read", serial::Read(nullptr, &byte, 1, &value)},
        {"Write", serial::Write(nullptr, &byte, 1, &value)},
        {"SetRts", serial::SetRts(nullptr, true)},
        {"SetEventMask", serial::SetEventMask(nullptr, 1)},
        {"WaitEvent", serial::WaitEvent(nullptr, &value)},
    };
    for (const auto& [name, result] : calls) EXPECT_FALSE(result) << name;
    // Called again on its own so that LastError reflects a single null Close, which must report an
    // invalid handle.
    serial::Close(nullptr);
    EXPECT_EQ(serial::LastError(), serial::kErrorInvalidHandle);
}

TEST_F(Serial, SecondOpenRefused) {
    // com5 is a second link to com1's pty slave, so the opens below must be refused through either
    // name. Exclusion is per device, not per link name.
    fs::create_symlink(fs::read_symlink(dir_ / "com1"), dir_ / "com5");  // same device
    serial::Handle first = OpenPort(1);
    ASSERT_NE(first, nullptr);
    for (int n : {1, 5}) {
        EXPECT_EQ(serial::Open(n, serial::OpenMode::Overlapped), nullptr) << n;
        EXPECT_EQ(serial::LastError(), serial::kErrorAccessDenied) << n;
    }
    serial::Handle other = OpenPort(2);  // another device is free
    EXPECT_NE(other, nullptr);
    CloseTracked(first);
    // After the first handle closes, the device opens again, here through its other name.
    EXPECT_NE(OpenPort(5), nullptr);
}

TEST_F(Serial, StateRoundTrip) {
    serial::Handle port = OpenPort(1);
    ASSERT_NE(port, nullptr);
    // Includes rates such as 250000, 31250 and 4000000, and a lowercase 'e', which reads back as
    // 'E'.
    const serial::LineSettings settings[] = {
        {9600, 'N', 8, 1},  {1200, 'E', 7, 2},   {115200, 'O', 8, 1}, {19200, 'M', 7, 1},
        {38400, 'S', 6, 2}, {250000, 'N', 8, 1}, {31250, 'e', 5, 1},  {4000000, 'N', 8, 2},
    };
    for (const serial::LineSettings& s : settings) {
        SCOPED_TRACE(s.baudRate);
        serial::LineState state{};
        ASSERT_TRUE(serial::GetState(port, state));
        serial::SetLineSettings(state, s);
        // Parity checking is turned on for every parity except 'N'.
        serial::SetParityCheck(state, s.parity != 'N');
        serial::SetBinaryMode(state, true);
        serial::SetRtsControl(state, serial::RtsControl::Disable);
        ASSERT_TRUE(serial::SetState(port, state)) << serial::LastError();
        serial::LineState back{};
        ASSERT_TRUE(serial::GetState(port, back));
        serial::LineSettings got = serial::GetLineSettings(back);
        EXPECT_EQ(got.baudRate, s.baudRate);
        EXPECT_EQ(got.parity, s.parity == 'e' ? 'E' : s.parity);
        EXPECT_EQ(got.dataBits, s.dataBits);
        EXPECT_EQ(got.stopBits, s.stopBits);
        EXPECT_EQ(serial::GetRtsControl(back), serial::RtsControl::Disable);
    }
    // A state read back is written back exactly.
    serial::LineState saved{};
    ASSERT_TRUE(serial::GetState(port, saved));
    serial::LineState changed = saved;
    serial::SetLineSettings(changed, {600, 'O', 7, 2});
    ASSERT_TRUE(serial::SetState(port, changed));
    ASSERT_TRUE(serial::SetState(port, saved));
    serial::LineState again{};
    ASSERT_TRUE(serial::GetState(port, again));
    // A byte-for-byte comparison shows that the set and get round trip changed nothing in the
    // stored state.
    EXPECT_EQ(std::memcmp(saved.bytes, again.bytes, sizeof saved.bytes), 0);

    // A state never read from a port (all zero, then built) applies too.
    serial::LineState built{};
    ASSERT_TRUE(serial::BuildState("COM1: baud=2400 parity=n data=8 stop=1", built));
    ASSERT_TRUE(serial::SetState(port, built));
    ASSERT_TRUE(serial::GetState(port, again));
    // The built state applies even though it started all zero. Only the baud rate is checked back.
    EXPECT_EQ(serial::GetLineSettings(again).baudRate, 2400u);

    // Bad fields are refused.
    serial::LineState bad = saved;
    // Parity 'X', and then 9 data bits with parity 'N', are each refused with an invalid-parameter
    // error.
    serial::SetLineSettings(bad, {9600, 'X', 8, 1});
    EXPECT_FALSE(serial::SetState(port, bad));
    EXPECT_EQ(serial::LastError(), serial::kErrorInvalidParameter);
    serial::SetLineSettings(bad, {9600, 'N', 9, 1});
    EXPECT_FALSE(serial::SetState(port, bad));
    EXPECT_EQ(serial::LastError(), serial::kErrorInvalidParameter);
}

TEST_F(Serial, LineIsRaw) {
    serial::Handle port = OpenPort(1);
    ASSERT_NE(port, nullptr);
    // Field order, as GetTimeouts confirms below, is read interval, read total multiplier, read
    // total constant, write total multiplier and write total constant. Here a read returns as soon
    // as a byte is queued, or after 500 ms.
    serial::Timeouts timeouts{kMax, 0, 500, 0, 500};
    ASSERT_TRUE(serial::SetTimeouts(port, timeouts));
    // The length is given explicitly because the bytes include a NUL. Every byte must cross
    // unchanged in both directions, with none of them acted on or altered by the line.
    const std::string bytes("\x11\x13\r\n\x03\x04\x7f\x00\xff", 9);
    Send(Master(1), bytes);
    WaitInQueue(port, 9);
    char buffer[16] = {};
    uint32_t got = 0;
    ASSERT_TRUE(serial::Read(port, buffer, sizeof buffer, &got));
    EXPECT_EQ(std::string(buffer, got), bytes);
    uint32_t put = 0;
    ASSERT_TRUE(serial::Write(port, bytes.data(), 9, &put));
    EXPECT_EQ(put, 9u);
    EXPECT_EQ(Receive(Master(1), 9), bytes);  // no echo, no output processing
}

// One BuildState row. expected is compared only when ok is true.
struct BuildCase {
    const char* definition;
    bool ok;
    serial::LineSettings expected;  // from a start of {4800, 'E', 7, 2}
};

TEST_F(Serial, BuildStateTable) {
    // Fields left out keep their starting values, so "baud=250000" leaves E, 7 and 2. Names and
    // values ignore case, and the COMn: prefix and surrounding blanks are optional. 9 and 4 data
    // bits, 3 and 1.5 stop bits, unknown keys and a missing '=' are all refused.
    const BuildCase cases[] = {
        {"COM1: baud=9600 parity=N data=8 stop=1", true, {9600, 'N', 8, 1}},
        {"COM3: baud=19200 parity=e data=7 stop=2", true, {19200, 'E', 7, 2}},
        {"COM2: baud=1200 parity=o data=8 stop=1", true, {1200, 'O', 8, 1}},
        {"COM1: baud=9600 parity=m data=8 stop=1", true, {9600, 'M', 8, 1}},
        {"COM1: baud=9600 parity=S data=5 stop=1", true, {9600, 'S', 5, 1}},
        {"baud=250000", true, {250000, 'E', 7, 2}},
        {"COM9:parity=n", true, {4800, 'N', 7, 2}},
        {"  COM1:  BAUD=600  Data=6 ", true, {600, 'E', 6, 2}},
        {"COM1: baud=abc parity=N data=8 stop=1", false, {}},
        {"COM1: baud=0", false, {}},
        {"COM1: baud=", false, {}},
        {"COM1: baud=9600 parity=X", false, {}},
        {"COM1: baud=9600 parity=NN", false, {}},
        {"COM1: data=9", false, {}},
        {"COM1: data=4", false, {}},
        {"COM1: stop=3", false, {}},
        {"COM1: stop=1.5", false, {}},
        {"COM1: speed=9600", false, {}},
        {"COM1: baud 9600", false, {}},
        {"COM1:", false, {}},
        {"", false, {}},
    };
    for (const BuildCase& c : cases) {
        SCOPED_TRACE(c.definition);
        serial::LineState state{};
        serial::SetLineSettings(state, {4800, 'E', 7, 2});
        serial::LineState before = state;
        EXPECT_EQ(serial::BuildState(c.definition, state), c.ok);
        if (c.ok) {
            serial::LineSettings got = serial::GetLineSettings(state);
            EXPECT_EQ(got.baudRate, c.expected.baudRate);
            EXPECT_EQ(got.parity, c.expected.parity);
            EXPECT_EQ(got.dataBits, c.expected.dataBits);
            EXPECT_EQ(got.stopBits, c.expected.stopBits);
        } else {
            EXPECT_EQ(serial::LastError(), serial::kErrorInvalidParameter);
            // A refused definition must leave the state byte-for-byte as it was, even when the
            // fields before the bad one were valid.
            EXPECT_EQ(std::memcmp(state.bytes, before.bytes, sizeof state.bytes), 0);
        }
    }
    serial::LineState state{};
    // A null definition is refused with the same error.
    EXPECT_FALSE(serial::BuildState(nullptr, state));
    EXPECT_EQ(serial::LastError(), serial::kErrorInvalidParameter);
}

TEST_F(Serial, RtsOnPty) {
    serial::Handle port = OpenPort(1);
    ASSERT_NE(port, nullptr);
    serial::LineState state{};
    ASSERT_TRUE(serial::GetState(port, state));
    serial::LineState toggle = state;
    serial::SetRtsControl(toggle, serial::RtsControl::Toggle);
    EXPECT_EQ(serial::GetRtsControl(toggle), serial::RtsControl::Toggle);
    // Toggle is refused as not supported on a pty, and the state read back shows that it was not
    // applied.
    EXPECT_FALSE(serial::SetState(port, toggle));
    EXPECT_EQ(serial::LastError(), serial::kErrorNotSupported);
    serial::LineState after{};
    ASSERT_TRUE(serial::GetState(port, after));
    EXPECT_NE(serial::GetRtsControl(after), serial::RtsControl::Toggle);

    // The other three RTS modes are accepted and read back as they were set.
    for (auto control :
         {serial::RtsControl::Disable, serial::RtsControl::Enable, serial::RtsControl::Handshake}) {
        serial::SetRtsControl(state, control);
        EXPECT_TRUE(serial::SetState(port, state)) << static_cast<int>(control);
        ASSERT_TRUE(serial::GetState(port, after));
        EXPECT_EQ(serial::GetRtsControl(after), control);
    }
    // Driving RTS directly is refused on a pty in both directions.
    EXPECT_FALSE(serial::SetRts(port, true));
    EXPECT_EQ(serial::LastError(), serial::kErrorNotSupported);
    EXPECT_FALSE(serial::SetRts(port, false));
    EXPECT_EQ(serial::LastError(), serial::kErrorNotSupported);
}

TEST_F(Serial, TimeoutsKeptPerHandle) {
    serial::Handle port = OpenPort(1);
    ASSERT_NE(port, nullptr);
    // t is filled with 1 to 5, so a Get that left any field alone would show in the sum. A fresh
    // handle must report all zero.
    serial::Timeouts t{1, 2, 3, 4, 5};
    ASSERT_TRUE(serial::GetTimeouts(port, t));
    EXPECT_EQ(t.readInterval + t.readTotalMultiplier + t.readTotalConstant +
                  t.writeTotalMultiplier + t.writeTotalConstant,
              0u);
    ASSERT_TRUE(serial::SetTimeouts(port, {kMax, 0, 1000, 0, 1000}));
    ASSERT_TRUE(serial::GetTimeouts(port, t));
    EXPECT_EQ(t.readInterval, kMax);
    EXPECT_EQ(t.readTotalConstant, 1000u);
    EXPECT_EQ(t.writeTotalConstant, 1000u);
    // A readInterval of kMax together with a readTotalConstant of kMax is refused.
    EXPECT_FALSE(serial::SetTimeouts(port, {kMax, 0, kMax, 0, 0}));
    EXPECT_EQ(serial::LastError(), serial::kErrorInvalidParameter);
    EXPECT_TRUE(serial::SetQueueSizes(port, 2000, 2000));
    CloseTracked(port);
    // Reopening gives zero timeouts again, so the timeouts belong to the handle, not to the
    // device.
    port = OpenPort(1);
    ASSERT_TRUE(serial::GetTimeouts(port, t));
    EXPECT_EQ(t.readInterval, 0u);
}

// One ReadTimeouts row. minMs and maxMs bound how long the Read takes, with slack for scheduling.
struct ReadCase {
    const char* name;
    serial::Timeouts timeouts;
    const char* waiting;  // in the queue before the read
    const char* later;    // sent by the far end laterMs after the read starts
    int laterMs;
    uint32_t length;
    const char* expected;
    long minMs;  // measured bounds of the read
    long maxMs;
};

TEST_F(Serial, ReadTimeouts) {
    // The "total time-out" row allows 20*5+100 = 200 ms for five bytes and returns the one byte it
    // has. In "interval ends it", pq arrives about 50 ms in and the read returns after a further
    // 40 ms with no byte, hence at least 85. With all timeouts zero, the read waits until all four
    // bytes are in.
    const ReadCase cases[] = {
        {"immediate, nothing there", {kMax, 0, 0, 0, 0}, "", nullptr, 0, 4, "", 0, 50},
        {"immediate, some there", {kMax, 0, 0, 0, 0}, "ab", nullptr, 0, 4, "ab", 0, 50},
        {"first byte, some there", {kMax, 0, 300, 0, 0}, "abc", nullptr, 0, 8, "abc", 0, 50},
        {"first byte, none comes", {kMax, 0, 200, 0, 0}, "", nullptr, 0, 1, "", 190, 450},
        {"first byte, comes late", {kMax, 0, 1000, 0, 0}, "", "xy", 60, 8, "xy", 55, 400},
        {"first byte, both max", {kMax, kMax, 200, 0, 0}, "", nullptr, 0, 1, "", 190, 450},
        {"all zero waits for all", {0, 0, 0, 0, 0}, "ab", "cd", 80, 4, "abcd", 75, 450},
        {"total time-out", {0, 20, 100, 0, 0}, "a", nullptr, 0, 5, "a", 190, 450},
        {"total time-out, all in", {0, 20, 100, 0, 0}, "abc", "de", 30, 5, "abcde", 25, 180},
        {"interval ends it", {40, 0, 0, 0, 0}, "", "pq", 50, 10, "pq", 85, 400},
    };
    serial::Handle port = OpenPort(1);
    ASSERT_NE(port, nullptr);
    for (const ReadCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Purged first so that bytes left by an earlier row cannot be counted.
        ASSERT_TRUE(serial::Purge(port, serial::kPurgeRxClear | serial::kPurgeTxClear));
        ASSERT_TRUE(serial::SetTimeouts(port, c.timeouts));
        Send(Master(1), c.waiting);
        // The waiting bytes must be queued before the timer starts, or they would count as
        // arriving late.
        WaitInQueue(port, static_cast<uint32_t>(std::strlen(c.waiting)));
        std::thread peer;
        if (c.later != nullptr) {
            peer = std::thread([this, &c] {
                std::this_thread::sleep_for(milliseconds(c.laterMs));
                Send(Master(1), c.later);
            });
        }
        char buffer[32] = {};
        // 99 cannot be a valid result here, so a Read that never sets got fails the comparison.
        uint32_t got = 99;
        auto start = Clock::now();
        EXPECT_TRUE(serial::Read(port, buffer, c.length, &got));
        long ms = ElapsedMs(start);
        // peer must be joined before it goes out of scope, or the program terminates.
        if (peer.joinable()) peer.join();
        EXPECT_EQ(std::string(buffer, got), c.expected);
        EXPECT_GE(ms, c.minMs);
        EXPECT_LE(ms, c.maxMs);
        // Prints the measured time of each row.
        std::printf("  %-28s %4ld ms\n", c.name, ms);
    }
}

TEST_F(Serial, WriteAndReadAcrossThePair) {
    serial::Handle port = OpenPort(1, serial::OpenMode::Overlapped);
    ASSERT_NE(port, nullptr);
    ASSERT_TRUE(serial::SetTimeouts(port, {kMax, 0, 1000, 0, 1000}));
    std::string big(20000, '\0');
    // i*7 + i/251 gives a sequence that does not repeat every 256 bytes, so dropped or reordered
    // bytes show up.
    for (size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 + i / 251);
    std::string received;
    // The far end must drain while the write runs. The second write below, with nobody reading,
    // stops short.
    std::thread peer([&] { received = Receive(Master(1), big.size(), 5000); });
    uint32_t put = 0;
    EXPECT_TRUE(serial::Write(port, big.data(), static_cast<uint32_t>(big.size()), &put));
    peer.join();
    EXPECT_EQ(put, big.size());
    EXPECT_EQ(received, big);

    // A write that cannot go out ends at its time-out with what went.
    ASSERT_TRUE(serial::SetTimeouts(port, {kMax, 0, 1000, 0, 100}));
    auto start = Clock::now();
    EXPECT_TRUE(serial::Write(port, big.data(), static_cast<uint32_t>(big.size()), &put));
    long ms = ElapsedMs(start);
    EXPECT_LT(put, big.size());
    EXPECT_GE(ms, 95);
    EXPECT_LT(ms, 600);
    // Drains the bytes that went, so the master holds nothing before the reply test.
    Receive(Master(1), put);

    Send(Master(1), "reply");
    WaitInQueue(port, 5);
    char buffer[8] = {};
    uint32_t got = 0;
    EXPECT_TRUE(serial::Read(port, buffer, 5, &got));
    EXPECT_EQ(std::string(buffer, got), "reply");
}

TEST_F(Serial, PurgeAndQueueCounts) {
    serial::Handle port = OpenPort(1);
    ASSERT_NE(port, nullptr);
    ASSERT_TRUE(serial::SetTimeouts(port, {kMax, 0, 0, 0, 0}));
    Send(Master(1), "12345");
    WaitInQueue(port, 5);
    uint32_t errors = 77;
    // status is prefilled with 9s, and errors with 77, so any field the call fails to set would
    // show.
    serial::QueueStatus status{9, 9};
    EXPECT_TRUE(serial::ClearErrors(port, &errors, &status));
    EXPECT_EQ(errors, 0u);
    EXPECT_EQ(status.inQueue, 5u);
    EXPECT_EQ(status.outQueue, 0u);
    EXPECT_TRUE(serial::ClearErrors(port, nullptr, nullptr));

    char byte = 0;
    uint32_t got = 0;
    ASSERT_TRUE(serial::Read(port, &byte, 1, &got));
    EXPECT_EQ(byte, '1');
    EXPECT_EQ(InQueue(port), 4u);

    EXPECT_TRUE(serial::Purge(port, serial::kPurgeTxAbort | serial::kPurgeRxAbort));
    EXPECT_EQ(InQueue(port), 4u);  // the abort flags alone drop nothing
    // After this purge nothing is left in the input queue, and a read with these immediate
    // timeouts returns 0 bytes.
    EXPECT_TRUE(serial::Purge(port, 15));
    EXPECT_EQ(InQueue(port), 0u);
    ASSERT_TRUE(serial::Read(port, &byte, 1, &got));
    EXPECT_EQ(got, 0u);
    Send(Master(1), "6");
    WaitInQueue(port, 1);
    ASSERT_TRUE(serial::Read(port, &byte, 1, &got));
    EXPECT_EQ(byte, '6');
}

TEST_F(Serial, WaitEventReportsRxCharAndTxEmpty) {
    serial::Handle port = OpenPort(1, serial::OpenMode::Overlapped);
    ASSERT_NE(port, nullptr);
    uint32_t events = 0;
    EXPECT_FALSE(serial::WaitEvent(port, &events));  // no mask: refused at once
    EXPECT_EQ(serial::LastError(), serial::kErrorInvalidParameter);

    // With the mask set, each wait reports which of the two events happened.
    ASSERT_TRUE(serial::SetEventMask(port, serial::kEventRxChar | serial::kEventTxEmpty));
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        // Bytes arriving while earlier ones are still unread are reported too.
        // (The clock starts before the peer's, so the wait lasts at least its
        // sleep.)
        auto start = Clock::now();
        // The peer sends one byte 30 ms after the wait begins, while the bytes from earlier rounds
        // remain unread.
        std::thread peer([this] {
            std::this_thread::sleep_for(milliseconds(30));
            Send(Master(1), "z");
        });
        ASSERT_TRUE(serial::WaitEvent(port, &events));
        long ms = ElapsedMs(start);
        peer.join();
        EXPECT_EQ(events, serial::kEventRxChar);
        EXPECT_GE(ms, 29);
        EXPECT_LT(ms, 1000);
    }
    // One byte from each of the three rounds, all still unread.
    EXPECT_EQ(InQueue(port), 3u);

    // Bytes that came between two waits are reported by the next one at once.
    Send(Master(1), "w");
    WaitInQueue(port, 4);
    auto start = Clock::now();
    ASSERT_TRUE(serial::WaitEvent(port, &events));
    EXPECT_EQ(events, serial::kEventRxChar);
    EXPECT_LT(ElapsedMs(start), 200);

    uint32_t put = 0;
    // After a write, the next wait reports the output queue going empty, and only that event.
    ASSERT_TRUE(serial::Write(port, "out", 3, &put));
    ASSERT_TRUE(serial::WaitEvent(port, &events));
    EXPECT_EQ(events, serial::kEventTxEmpty);
    EXPECT_EQ(Receive(Master(1), 3), "out");
}

TEST_F(Serial, WaitEventEndedFromAnotherThread) {
    serial::Handle port = OpenPort(1, serial::OpenMode::Overlapped);
    ASSERT_NE(port, nullptr);
    // Round 0 waits on an idle port, and round 1 waits with six unread bytes in the queue.
    for (int withUnreadInput = 0; withUnreadInput < 2; ++withUnreadInput) {
        SCOPED_TRACE(withUnreadInput);
        ASSERT_TRUE(serial::SetEventMask(port, serial::kEventRxChar | serial::kEventTxEmpty));
        if (withUnreadInput != 0) {
            Send(Master(1), "unread");
            WaitInQueue(port, 6);
            ASSERT_TRUE(serial::SetEventMask(port, serial::kEventRxChar));  // nothing new since
        }
        std::atomic<bool> result{true};
        std::atomic<uint32_t> error{0};
        std::atomic<long> endedAt{0};
        auto origin = Clock::now();
        // The watcher records its result, the error and when it ended, in atomics that this thread
        // reads after the join.
        std::thread watcher([&] {
            uint32_t events = 0;
            result = serial::WaitEvent(port, &events);
            error = serial::LastError();
            endedAt = ElapsedMs(origin);
        });
        // 300 ms gives the watcher time to block in WaitEvent before CPU use is measured.
        std::this_thread::sleep_for(milliseconds(300));
        // Blocked without spinning: a sliver of CPU over 200 ms.
        double cpu = CpuSeconds();
        std::this_thread::sleep_for(milliseconds(200));
        EXPECT_LT(CpuSeconds() - cpu, 0.05);
        long asked = ElapsedMs(origin);
        // Clearing the mask from another thread must end the pending wait with an
        // aborted-operation error.
        ASSERT_TRUE(serial::SetEventMask(port, 0));
        watcher.join();
        EXPECT_FALSE(result);
        EXPECT_EQ(error, serial::kErrorOperationAborted);
        // asked is taken before SetEventMask is called, so this gap includes the call itself.
        long late = endedAt - asked;
        // Woken at once, not at a poll's end; the bound leaves room for a busy machine.
        EXPECT_LT(late, 150) << "ended " << late << " ms after SetEventMask(0)";
        std::printf("  wait ended %ld ms after SetEventMask(0) (%s)\n", late,
                    withUnreadInput ? "unread input" : "idle");
        // Drops the unread input so that the next round starts empty.
        ASSERT_TRUE(serial::Purge(port, serial::kPurgeRxClear));
    }

    // Close from another thread ends the wait too, and the device is free.
    ASSERT_TRUE(serial::SetEventMask(port, serial::kEventRxChar));
    std::atomic<bool> result{true};
    std::atomic<uint32_t> error{0};
    std::thread watcher([&] {
        uint32_t events = 0;
        result = serial::WaitEvent(port, &events);
        error = serial::LastError();
    });
    // 50 ms lets the watcher enter its wait before the close.
    std::this_thread::sleep_for(milliseconds(50));
    auto start = Clock::now();
    CloseTracked(port);
    watcher.join();
    EXPECT_LT(ElapsedMs(start), 200);
    EXPECT_FALSE(result);
    EXPECT_EQ(error, serial::kErrorOperationAborted);
    // The device can be opened again at once, so Close released it.
    EXPECT_NE(OpenPort(1), nullptr);
}

// The grl40 pattern: a watcher waits for events and clears errors while the
// owner purges, writes and reads exchanges (run under TSan for races).
TEST_F(Serial, WatcherBesideExchanges) {
    serial::Handle port = OpenPort(1, serial::OpenMode::Overlapped);
    ASSERT_NE(port, nullptr);
    ASSERT_TRUE(serial::SetEventMask(port, serial::kEventRxChar | serial::kEventTxEmpty));
    std::atomic<int> rxEvents{0};
    std::atomic<bool> stop{false};
    // Loops on WaitEvent and clears errors after each received-byte event. It leaves when stop is
    // set or when a wait fails, as one does once the mask is cleared.
    std::thread watcher([&] {
        while (!stop) {
            uint32_t events = 0;
            if (!serial::WaitEvent(port, &events)) break;
            if ((events & serial::kEventRxChar) != 0) {
                ++rxEvents;
                uint32_t errors = 0;
                serial::QueueStatus status{};
                serial::ClearErrors(port, &errors, &status);
            }
        }
    });
    std::atomic<bool> peerDone{false};
    std::thread box([&] {  // answers every two bytes with their complement
        std::string pending;
        while (!peerDone) {
            pollfd fd{Master(1), POLLIN, 0};
            if (::poll(&fd, 1, 5) <= 0) continue;
            char buffer[64];
            ssize_t n = ::read(Master(1), buffer, sizeof buffer);
            if (n > 0) pending.append(buffer, static_cast<size_t>(n));
            while (pending.size() >= 2) {
                // Each reply byte is the bitwise complement of the matching request byte.
                char reply[2] = {static_cast<char>(~pending[0]), static_cast<char>(~pending[1])};
                pending.erase(0, 2);
                ASSERT_EQ(::write(Master(1), reply, 2), 2);
            }
        }
    });
    int complete = 0;
    // 200 exchanges, each request holding the low byte of i and then i>>8.
    for (int i = 0; i < 200; ++i) {
        ASSERT_TRUE(serial::Purge(port, serial::kPurgeRxClear | serial::kPurgeTxClear));
        char request[2] = {static_cast<char>(i), static_cast<char>(i >> 8)};
        ASSERT_TRUE(serial::Write(port, request, 2, nullptr));
        char reply[2];
        size_t have = 0;
        auto start = Clock::now();
        // Reads one byte at a time, only when the queue reports one waiting, for up to 3 s per
        // exchange.
        while (have < 2 && ElapsedMs(start) < 3000) {
            serial::QueueStatus status{};
            if (serial::ClearErrors(port, nullptr, &status) && status.inQueue >= 1) {
                uint32_t got = 0;
                ASSERT_TRUE(serial::Read(port, reply + have, 1, &got));
                have += got;
            }
        }
        // An exchange counts as complete when both bytes came and the first reply byte is the
        // complement of the first request byte.
        if (have == 2 && reply[0] == static_cast<char>(~request[0])) ++complete;
    }
    // A wait in progress is ended by the mask; a wait begun after it is refused.
    stop = true;
    ASSERT_TRUE(serial::SetEventMask(port, 0));
    watcher.join();
    // Set only after the watcher has ended. box then leaves its loop within one 5 ms poll.
    peerDone = true;
    box.join();
    EXPECT_EQ(complete, 200);
    // A count above zero shows that the watcher saw received-byte events alongside the exchanges.
    EXPECT_GT(rxEvents.load(), 0);
}

}  // namespace
