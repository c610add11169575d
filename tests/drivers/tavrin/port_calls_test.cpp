// tavrin's port table against a recording serial device: the calls each
// operation makes, in order, with their arguments, and what the table does
// when one of them fails. This program defines every function of
// platform/serial.h itself, so the platform's own serial code is not linked.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "platform/messages.h"
#include "platform/serial.h"
#include "port_layer.h"

namespace platform::serial {
namespace {

// What the fake keeps in a LineState.
struct FakeLine {
    uint32_t baud;
    char parity;
    uint8_t dataBits;
    uint8_t stopBits;
    uint8_t rts;
    uint32_t tag;  // identifies a state handed out by GetState
};
// Line() reads LineState's raw bytes as a FakeLine, so the fake's layout has to fit inside that
// buffer; the build stops here if it does not.
static_assert(sizeof(FakeLine) <= sizeof(LineState));

// Both overloads view a state's bytes as the fake's layout. Every fake function that reads or
// writes line settings goes through them, so the fields below are the only line settings the fake
// keeps.
FakeLine& Line(LineState& state) { return *reinterpret_cast<FakeLine*>(state.bytes); }
const FakeLine& Line(const LineState& state) {
    return *reinterpret_cast<const FakeLine*>(state.bytes);
}

}  // namespace

// The fake's Handle points at one of these. Open pushes them onto world.ports, a deque, so a
// handle given out earlier stays valid as more ports open. Close and the time-out calls read
// number to find the device.
struct Port {
    int number;
};

}  // namespace platform::serial

namespace {

namespace serial = platform::serial;

// Per-port state indexed by port number. SetUp marks 1..9 present, so port 0 behaves as a missing
// device.
struct Device {
    bool present = false;
    bool open = false;
    // Kept across opens and closes, so what a SetTimeouts stores is what a later GetTimeouts
    // returns, even on a new handle.
    serial::Timeouts timeouts{};
};

// The recording world, reset by each test.
struct World {
    // Each fake call appends one entry, its name and then its arguments, so tests compare exact
    // call sequences.
    std::vector<std::string> calls;
    // call name -> the error of a coming call, after `skip` calls that pass
    struct Failure {
        uint32_t error;
        int skip;
    };
    // Keyed by call name, so at most one failure is pending per name; a second FailNext of the
    // same name replaces the first.
    std::map<std::string, Failure> failures;
    Device devices[10];
    bool exclusive = true;          // a second open of an open port fails (5)
    bool toggleSupported = false;   // SetState with RTS toggle fails (50) otherwise
    bool rtsLine = true;            // SetRts fails (50) otherwise
    std::deque<uint32_t> outQueue;  // successive outQueue counts; 0 when empty
    std::deque<int> input;          // bytes Read returns; none: reads nothing
    uint32_t inQueue = 0;
    uint32_t lastError = 0;
    // Starts above 0, so a tag handed out by GetState never equals the 0 that BuildState writes.
    uint32_t nextTag = 100;
    // Never shrinks during a test. Close leaves its Port here, so a handle that was closed still
    // points at a valid number.
    std::deque<serial::Port> ports;
} world;

void Log(const std::string& call) { world.calls.push_back(call); }

// Logs call and tells whether it fails now (error kept for LastError).
bool Fails(const std::string& name, const std::string& call) {
    // Logged before the check, so a call that is made to fail still shows in the record.
    Log(call);
    const auto failure = world.failures.find(name);
    if (failure == world.failures.end()) return false;
    // skip counts down the calls that pass. For example, FailNext("SetState", e, 1) lets the first
    // SetState through and fails the second.
    if (failure->second.skip > 0) {
        --failure->second.skip;
        return false;
    }
    world.lastError = failure->second.error;
    // Erased once used, so each injected failure hits one call only, and later calls of that name
    // pass.
    world.failures.erase(failure);
    return true;
}

// The next call of name fails with error (the one after skip calls that pass).
void FailNext(const std::string& name, uint32_t error, int skip = 0) {
    world.failures[name] = {error, skip};
}

// Records the error for LastError() and returns false, so fake calls can end with `return
// Fail(e);`.
bool Fail(uint32_t error) {
    world.lastError = error;
    return false;
}

std::string Number(uint32_t n) { return std::to_string(n); }

}  // namespace

namespace platform::serial {

uint32_t LastError() { return world.lastError; }

std::string DevicePath(int portNumber) { return "fake" + std::to_string(portNumber); }

// Checks run in this order: injected failure, then a number outside 0..9 or an absent device (file
// not found), then a second open of an open device (access denied). The logged mode lets tests
// tell plain opens from overlapped ones.
Handle Open(int portNumber, OpenMode mode) {
    const std::string call = "Open " + std::to_string(portNumber) +
                             (mode == OpenMode::Overlapped ? " overlapped" : " plain");
    if (Fails("Open", call)) return nullptr;
    if (portNumber < 0 || portNumber > 9 || !world.devices[portNumber].present) {
        Fail(kErrorFileNotFound);
        return nullptr;
    }
    Device& device = world.devices[portNumber];
    // With exclusive set, a port already held refuses a new handle. Tests clear it to reach the
    // case where the table holds a port and a new open still succeeds.
    if (device.open && world.exclusive) {
        Fail(kErrorAccessDenied);
        return nullptr;
    }
    device.open = true;
    world.ports.push_back(Port{portNumber});
    return &world.ports.back();
}

// Always returns true and logs, and it does not check the handle's state. It marks the device
// closed even if another handle to it was opened while exclusive was off.
bool Close(Handle port) {
    Log("Close " + std::to_string(port->number));
    world.devices[port->number].open = false;
    return true;
}

// Each successful call hands out a new tag, 4800 baud N 8 1 and RTS mode 1. A test can read
// world.nextTag - 1 right after OpenPort to know which state was found.
bool GetState(Handle, LineState& state) {
    if (Fails("GetState", "GetState")) return false;
    // Zeroed first, so bytes outside FakeLine are the same in every state handed out.
    std::memset(state.bytes, 0, sizeof state.bytes);
    Line(state) = FakeLine{4800, 'N', 8, 1, 1, world.nextTag++};
    return true;
}

// Logs the tag for a state that came straight from GetState, and the RTS mode for one that
// BuildState rebuilt. Tests use this to tell a restore of the found state from the applied
// settings.
bool SetState(Handle, const LineState& state) {
    const FakeLine& line = Line(state);
    std::string call = "SetState";
    if (line.tag != 0) {
        call += " tag=" + Number(line.tag);
    } else {
        call += " rts=" + Number(line.rts);
    }
    if (Fails("SetState", call)) return false;
    // Only the toggle mode is refused when toggleSupported is false, and it is refused after the
    // injected-failure check. The refused call is still logged, which is why the expected logs
    // show the toggle attempt before the fallback.
    if (line.rts == static_cast<uint8_t>(RtsControl::Toggle) && !world.toggleSupported) {
        return Fail(kErrorNotSupported);
    }
    return true;
}

bool GetTimeouts(Handle port, Timeouts& timeouts) {
    if (Fails("GetTimeouts", "GetTimeouts")) return false;
    timeouts = world.devices[port->number].timeouts;
    return true;
}

// Logs the five fields in this order: readInterval, read multiplier, read constant, write
// multiplier, write constant. So kConfigure's "4294967295 0 1000 0 1000" reads in that order. The
// values are stored only on success.
bool SetTimeouts(Handle port, const Timeouts& t) {
    if (Fails("SetTimeouts", "SetTimeouts " + Number(t.readInterval) + " " +
                                 Number(t.readTotalMultiplier) + " " + Number(t.readTotalConstant) +
                                 " " + Number(t.writeTotalMultiplier) + " " +
                                 Number(t.writeTotalConstant))) {
        return false;
    }
    world.devices[port->number].timeouts = t;
    return true;
}

bool SetQueueSizes(Handle, uint32_t inBytes, uint32_t outBytes) {
    return !Fails("SetQueueSizes", "SetQueueSizes " + Number(inBytes) + " " + Number(outBytes));
}

bool Purge(Handle, uint32_t flags) { return !Fails("Purge", "Purge " + Number(flags)); }

// Gives inQueue as the test set it and takes the next outQueue count, or 0 once the deque is
// empty. For example, outQueue {8, 3} gives 8, then 3, then 0 on the third call. That is why a
// drained write logs three ClearErrors.
bool ClearErrors(Handle, uint32_t* errors, QueueStatus* status) {
    if (Fails("ClearErrors", "ClearErrors")) return false;
    if (errors != nullptr) *errors = 0;
    if (status != nullptr) {
        status->inQueue = world.inQueue;
        status->outQueue = 0;
        if (!world.outQueue.empty()) {
            status->outQueue = world.outQueue.front();
            world.outQueue.pop_front();
        }
    }
    return true;
}

bool BuildState(const char* definition, LineState& state) {
    if (Fails("BuildState", std::string("BuildState ") + definition)) return false;
    FakeLine& line = Line(state);
    // Cleared after the injected-failure check but before parsing, so even a definition that fails
    // to parse is no longer logged as the found state.
    line.tag = 0;  // a built state, no longer the one found
    unsigned long baud = 0;
    char parity = 0;
    int data = 0;
    int stop = 0;
    int port = 0;
    // Needs all five fields. For example, "COM3: baud=19200 parity=e data=7 stop=2" gives 19200,
    // 'e', 7 and 2, and a missing field fails with invalid parameter. The port number is parsed
    // but not used, and rts is left as it was.
    if (std::sscanf(definition, "COM%d: baud=%lu parity=%c data=%d stop=%d", &port, &baud, &parity,
                    &data, &stop) != 5) {
        return Fail(kErrorInvalidParameter);
    }
    line.baud = static_cast<uint32_t>(baud);
    line.parity = parity;
    line.dataBits = static_cast<uint8_t>(data);
    line.stopBits = static_cast<uint8_t>(stop);
    return true;
}

void SetLineSettings(LineState& state, const LineSettings& settings) {
    FakeLine& line = Line(state);
    line.baud = settings.baudRate;
    line.parity = settings.parity;
    line.dataBits = settings.dataBits;
    line.stopBits = settings.stopBits;
}

LineSettings GetLineSettings(const LineState& state) {
    const FakeLine& line = Line(state);
    return {line.baud, line.parity, line.dataBits, line.stopBits};
}

// Binary mode and parity checking are not stored, so no test can observe them.
void SetBinaryMode(LineState&, bool) {}
void SetParityCheck(LineState&, bool) {}

void SetRtsControl(LineState& state, RtsControl control) {
    Line(state).rts = static_cast<uint8_t>(control);
}

RtsControl GetRtsControl(const LineState& state) {
    return static_cast<RtsControl>(Line(state).rts);
}

// Has no injected failure and logs only the length. It copies up to length bytes from world.input,
// so an empty input yields zero transferred.
bool Read(Handle, void* buffer, uint32_t length, uint32_t* transferred) {
    Log("Read " + Number(length));
    uint32_t n = 0;
    auto* bytes = static_cast<uint8_t*>(buffer);
    while (n < length && !world.input.empty()) {
        bytes[n++] = static_cast<uint8_t>(world.input.front());
        world.input.pop_front();
    }
    if (transferred != nullptr) *transferred = n;
    return true;  // a time-out is a success with fewer bytes
}

bool Write(Handle, const void* buffer, uint32_t length, uint32_t* transferred) {
    // Room for a space, two hex digits and the terminator, so logs read like "Write 8 01". A
    // zero-length write logs no byte.
    char first[8] = "";
    if (length > 0)
        std::snprintf(first, sizeof first, " %02x", *static_cast<const uint8_t*>(buffer));
    if (Fails("Write", "Write " + Number(length) + first)) return false;
    // Reports every byte as written; the fake never writes part of a buffer.
    if (transferred != nullptr) *transferred = length;
    return true;
}

// After any injected failure, a line without RTS refuses with not supported. Tests use this to
// check that the table stops calling SetRts.
bool SetRts(Handle, bool on) {
    if (Fails("SetRts", on ? "SetRts on" : "SetRts off")) return false;
    return world.rtsLine || Fail(kErrorNotSupported);
}

bool SetEventMask(Handle, uint32_t mask) {
    return !Fails("SetEventMask", "SetEventMask " + Number(mask));
}

// Always fails as aborted, so any wait for events returns at once.
bool WaitEvent(Handle, uint32_t*) { return Fail(kErrorOperationAborted); }

}  // namespace platform::serial

namespace {

using Calls = std::vector<std::string>;

class TavrinPortCalls : public ::testing::Test {
protected:
    // Assigning a fresh World also drops the ports, calls and pending failures of the previous
    // test.
    void SetUp() override {
        world = World{};
        for (int n = 1; n <= 9; ++n) world.devices[n].present = true;
    }
    void TearDown() override {
        // Pending failures are cleared first, so the closes below are not hit by a failure a test
        // set but never used.
        world.failures.clear();
        for (int32_t port = 1; port <= 9; ++port) tavrin::ClosePort(port);
    }
    // The calls made since the last look.
    static Calls Take() {
        // Swapping leaves world.calls empty, so the next Take sees only later calls.
        Calls calls;
        calls.swap(world.calls);
        return calls;
    }
};

// The calls each successful OpenPort in these tests makes between Open and BuildState: found
// state, event mask, queue sizes, purge, then time-outs.
const Calls kConfigure = {
    "GetState",
    "SetEventMask 1",
    "SetQueueSizes 2000 2000",
    "Purge 15",
    "SetTimeouts 4294967295 0 1000 0 1000",
};

// a is taken by value, so callers' lists are left unchanged.
Calls Join(Calls a, const Calls& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST_F(TavrinPortCalls, OpenConfiguresThePortInOrder) {
    // With the toggle accepted, one SetState with the built state ends the setup, and writes need
    // no RTS calls.
    world.toggleSupported = true;
    ASSERT_EQ(tavrin::OpenPort(3, 19200, 'e', 7, 2, 1), 3);
    EXPECT_EQ(Take(),
              Join(Join({"Open 3 plain"}, kConfigure),
                   {"BuildState COM3: baud=19200 parity=e data=7 stop=2", "SetState rts=3"}));
    EXPECT_NE(tavrin::GetPortHandle(3), nullptr);

    // With the line's own toggle, writes touch no RTS.
    const uint8_t frame[] = {0x11, 0x03};
    EXPECT_EQ(tavrin::WriteBytes(3, frame, 2), 0);
    EXPECT_EQ(Take(), (Calls{"Write 2 11"}));
}

TEST_F(TavrinPortCalls, RefusedToggleFallsBackToManualRts) {
    ASSERT_EQ(tavrin::OpenPort(2, 9600, 'N', 8, 1, 1), 2);
    EXPECT_EQ(Take(), Join(Join({"Open 2 plain"}, kConfigure),
                           {"BuildState COM2: baud=9600 parity=N data=8 stop=1", "SetState rts=3",
                            "SetState rts=0", "SetRts off"}));

    // RTS up, the frame, the wait for the queue to drain, RTS down.
    world.outQueue = {8, 3};
    const uint8_t frame[8] = {0x01};
    EXPECT_EQ(tavrin::WriteBytes(2, frame, 8), 0);
    EXPECT_EQ(Take(), (Calls{"SetRts on", "Write 8 01", "ClearErrors", "ClearErrors", "ClearErrors",
                             "SetRts off"}));

    // A failed write still lets RTS down.
    FailNext("Write", serial::kErrorGenFailure);
    EXPECT_EQ(tavrin::WriteBytes(2, frame, 8), -1);
    EXPECT_EQ(Take(), (Calls{"SetRts on", "Write 8 01", "ClearErrors", "SetRts off"}));
}

TEST_F(TavrinPortCalls, ALineWithoutRtsIsNotTriedAgain) {
    // The fallback's SetRts off fails at open. The open still succeeds, and the writes below make
    // no RTS calls at all.
    world.rtsLine = false;
    ASSERT_EQ(tavrin::OpenPort(2, 9600, 'N', 8, 1, 1), 2);
    EXPECT_EQ(Take().back(), "SetRts off");
    const uint8_t frame[4] = {0x05};
    EXPECT_EQ(tavrin::WriteBytes(2, frame, 4), 0);
    EXPECT_EQ(tavrin::WriteBytes(2, frame, 4), 0);
    EXPECT_EQ(Take(), (Calls{"Write 4 05", "Write 4 05"}));
}

TEST_F(TavrinPortCalls, OnlyARefusedToggleFallsBack) {
    // No toggle asked: the refusal is the result.
    FailNext("SetState", serial::kErrorNotSupported);
    EXPECT_EQ(tavrin::OpenPort(4, 9600, 'N', 8, 1, 0),
              tavrin::SystemErrorResult(serial::kErrorNotSupported));
    EXPECT_EQ(Take().back(), "Close 4");
    // Toggle asked, another refusal: the result as well.
    FailNext("SetState", serial::kErrorInvalidParameter);
    EXPECT_EQ(tavrin::OpenPort(4, 9600, 'N', 8, 1, 1),
              tavrin::SystemErrorResult(serial::kErrorInvalidParameter));
    EXPECT_EQ(Take().back(), "Close 4");
    // The fallback itself refused.
    FailNext("SetState", serial::kErrorGenFailure, 1);
    EXPECT_EQ(tavrin::OpenPort(4, 9600, 'N', 8, 1, 1),
              tavrin::SystemErrorResult(serial::kErrorGenFailure));
    const Calls calls = Take();
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[calls.size() - 3], "SetState rts=3");
    EXPECT_EQ(calls[calls.size() - 2], "SetState rts=0");
    EXPECT_EQ(calls.back(), "Close 4");
    EXPECT_EQ(tavrin::GetPortHandle(4), nullptr);
}

TEST_F(TavrinPortCalls, AnyFailingStepClosesTheNewHandle) {
    // Each failure hits the first call of that name inside one OpenPort. Since failures are
    // one-shot, port 5 starts closed again at each step.
    for (const char* step : {"GetState", "SetEventMask", "SetQueueSizes", "Purge", "SetTimeouts",
                             "BuildState", "SetState"}) {
        SCOPED_TRACE(step);
        FailNext(step, serial::kErrorGenFailure);
        EXPECT_EQ(tavrin::OpenPort(5, 9600, 'N', 8, 1, 1),
                  tavrin::SystemErrorResult(serial::kErrorGenFailure));
        EXPECT_EQ(Take().back(), "Close 5");
        EXPECT_EQ(tavrin::GetPortHandle(5), nullptr);
        EXPECT_FALSE(world.devices[5].open);
    }
}

TEST_F(TavrinPortCalls, AHeldPortIsLetGoAndTakenAgain) {
    world.toggleSupported = true;
    ASSERT_EQ(tavrin::OpenPort(6, 9600, 'N', 8, 1, 1), 6);
    Take();
    // exclusive is on, so the table's own handle makes the first Open fail. The expected log shows
    // the table closing its handle and opening again.
    ASSERT_EQ(tavrin::OpenPort(6, 19200, 'N', 8, 1, 1), 6);
    const Calls calls = Take();
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[0], "Open 6 plain");  // busy: held by the table
    EXPECT_EQ(calls[1], "Close 6");       // let go without restoring anything
    EXPECT_EQ(calls[2], "Open 6 plain");
    EXPECT_EQ(calls.back(), "SetState rts=3");

    // The retry fails as well: nothing is held any more.
    FailNext("SetTimeouts", serial::kErrorGenFailure);
    EXPECT_LT(tavrin::OpenPort(6, 9600, 'N', 8, 1, 1), 0);
    EXPECT_EQ(tavrin::GetPortHandle(6), nullptr);
    EXPECT_FALSE(world.devices[6].open);

    // Where a second open is allowed, a failed open keeps the held handle.
    world.exclusive = false;
    ASSERT_EQ(tavrin::OpenPort(6, 9600, 'N', 8, 1, 1), 6);
    serial::Handle held = tavrin::GetPortHandle(6);
    FailNext("Purge", serial::kErrorGenFailure);
    EXPECT_LT(tavrin::OpenPort(6, 9600, 'N', 8, 1, 1), 0);
    EXPECT_EQ(tavrin::GetPortHandle(6), held);
}

TEST_F(TavrinPortCalls, CloseRestoresWhatTheLastOpenAndTestFound) {
    world.toggleSupported = true;
    world.devices[7].timeouts = {7, 8, 9, 10, 11};
    ASSERT_EQ(tavrin::OpenPort(7, 9600, 'N', 8, 1, 1), 7);
    const uint32_t tag = world.nextTag - 1;  // the state GetState handed out
    Take();
    EXPECT_EQ(tavrin::ClosePort(7), 0);
    // No test ran: time-outs all zero.
    EXPECT_EQ(Take(), (Calls{"SetState tag=" + Number(tag), "SetTimeouts 0 0 0 0 0", "Close 7"}));

    // Set again because the close above stored zeros through SetTimeouts.
    world.devices[7].timeouts = {7, 8, 9, 10, 11};
    EXPECT_EQ(tavrin::TestPort(7), 0);
    EXPECT_EQ(Take(), (Calls{"Open 7 overlapped", "GetState", "GetTimeouts", "Close 7"}));
    EXPECT_EQ(tavrin::GetPortHandle(7), nullptr);
    ASSERT_EQ(tavrin::OpenPort(7, 9600, 'N', 8, 1, 1), 7);
    Take();
    EXPECT_EQ(tavrin::ClosePort(7), 0);
    // Entry 0 is the state restore. Entry 1 restores the time-outs TestPort read, not the zeros of
    // the previous close.
    EXPECT_EQ(Take()[1], "SetTimeouts 7 8 9 10 11");
}

TEST_F(TavrinPortCalls, CloseFailures) {
    world.toggleSupported = true;
    ASSERT_EQ(tavrin::OpenPort(8, 9600, 'N', 8, 1, 1), 8);
    FailNext("SetState", serial::kErrorGenFailure);
    EXPECT_EQ(tavrin::ClosePort(8), -1);  // state not restored: the port stays open
    EXPECT_NE(tavrin::GetPortHandle(8), nullptr);
    Take();
    FailNext("SetTimeouts", serial::kErrorGenFailure);
    // The time-out restore fails after the state was restored, and the result carries that error.
    EXPECT_EQ(tavrin::ClosePort(8), tavrin::SystemErrorResult(serial::kErrorGenFailure));
    EXPECT_EQ(Take().back(), "Close 8");  // closed all the same
    EXPECT_EQ(tavrin::GetPortHandle(8), nullptr);

    // TestPort's own handle is closed even when reading its time-outs fails.
    FailNext("GetTimeouts", serial::kErrorGenFailure);
    EXPECT_EQ(tavrin::TestPort(8), tavrin::SystemErrorResult(serial::kErrorGenFailure));
    EXPECT_EQ(Take().back(), "Close 8");
}

TEST_F(TavrinPortCalls, LongWritesGoOutInPiecesAfterTheQueueDrains) {
    world.toggleSupported = true;
    ASSERT_EQ(tavrin::OpenPort(1, 115200, 'N', 8, 1, 1), 1);
    Take();
    std::vector<uint8_t> data(4500);
    data[0] = 0xA0;
    data[2000] = 0xA1;
    data[4000] = 0xA2;
    // Trace of the counts: the first wait sees 12, then 0, before piece one. The second wait sees
    // 2000, 1, then 0, before piece two. The last 500 bytes go out with no queue query logged
    // before them.
    world.outQueue = {12, 0, 2000, 1, 0};
    EXPECT_EQ(tavrin::WriteBytes(1, data.data(), 4500), 2);
    EXPECT_EQ(Take(), (Calls{"ClearErrors", "ClearErrors", "Write 2000 a0", "ClearErrors",
                             "ClearErrors", "ClearErrors", "Write 2000 a1", "Write 500 a2"}));

    // A failed piece ends the write.
    FailNext("Write", serial::kErrorGenFailure);
    EXPECT_EQ(tavrin::WriteBytes(1, data.data(), 4500), -1);
    EXPECT_EQ(Take(), (Calls{"ClearErrors", "Write 2000 a0"}));

    // A queue that cannot be queried fails the write rather than waiting.
    FailNext("ClearErrors", serial::kErrorGenFailure);
    EXPECT_EQ(tavrin::WriteBytes(1, data.data(), 2000), -1);
    EXPECT_EQ(Take(), (Calls{"ClearErrors"}));
}

TEST_F(TavrinPortCalls, FindFreePortWhenOnlyCom9Opens) {
    // Only COM9 is present. The expected log shows it opened once, built at 1200 baud and closed
    // once, yet FindFreePort still returns -1.
    for (int n = 1; n <= 8; ++n) world.devices[n].present = false;
    EXPECT_EQ(tavrin::FindFreePort(), -1);
    const Calls calls = Take();
    int opens9 = 0;
    int closes = 0;
    for (const std::string& call : calls) {
        opens9 += call == "Open 9 plain";
        closes += call.rfind("Close", 0) == 0;
    }
    EXPECT_EQ(opens9, 1);
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(calls.front(), "Open 1 plain");
    EXPECT_NE(
        std::find(calls.begin(), calls.end(), "BuildState COM9: baud=1200 parity=N data=8 stop=1"),
        calls.end());
    EXPECT_EQ(tavrin::GetPortHandle(9), nullptr);

    world.devices[4].present = true;
    EXPECT_EQ(tavrin::FindFreePort(), 4);
    EXPECT_EQ(tavrin::GetPortHandle(4), nullptr);
}

TEST_F(TavrinPortCalls, ReadsStopAtTheFirstMissingByte) {
    world.toggleSupported = true;
    ASSERT_EQ(tavrin::OpenPort(1, 9600, 'N', 8, 1, 1), 1);
    world.inQueue = 3;
    EXPECT_EQ(tavrin::BytesWaiting(1), 3u);
    // A failed queue query reads as nothing waiting.
    FailNext("ClearErrors", serial::kErrorGenFailure);
    EXPECT_EQ(tavrin::BytesWaiting(1), 0u);

    world.input = {0x01, 0xFF, 0x00};
    uint8_t got[5] = {};
    EXPECT_EQ(tavrin::ReadBytes(1, got, 2), 2);
    EXPECT_EQ(got[0], 0x01);
    EXPECT_EQ(got[1], 0xFF);
    // One byte is left after the first read. This read takes it into got[0], then reads nothing,
    // and returns -1.
    EXPECT_EQ(tavrin::ReadBytes(1, got, 3), -1);  // one byte, then nothing
    EXPECT_EQ(got[0], 0x00);
    EXPECT_EQ(tavrin::ReadByte(1), -1);
}

}  // namespace
