/*
 * Simulates the box on one serving thread, with the pseudo-terminal's master side as the box's end
 * of the line. Start opens the device and a self-pipe, then runs Serve. Each round, Serve applies
 * any pending plug change under mutex_, works out a poll timeout from the earliest scheduled
 * reply, and waits on the pipe and the master. Bytes that arrive are paired by OnByte, and
 * OnRequest records each complete request and queues its reply as Pending entries, which SendDue
 * writes once they fall due. Other threads change settings or ask for plug changes under mutex_,
 * and Wake ends the wait so the serving thread picks them up.
 */
#include "box_simulator.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>

namespace grl40sim {

namespace {

// Steady clock, so due times and the ages of lone bytes do not jump when the wall clock is set.
int64_t NowUs() {
    return std::chrono::duration_cast<std::chrono::microseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Reads errno when called, so it must come straight after the failing call, before anything else
// can change errno.
std::string Errno(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

}  // namespace

// These texts are also the only ones ParseMode accepts, so the two stay in step; "?" is returned
// only for a value outside the enum.
const char* ModeName(ReplyMode mode) {
    switch (mode) {
        case ReplyMode::Normal:
            return "normal";
        case ReplyMode::OneByte:
            return "one-byte";
        case ReplyMode::Silent:
            return "silent";
        case ReplyMode::Garbage:
            return "garbage";
    }
    return "?";
}

// Exact, case-sensitive match against each mode name; on no match *mode is left untouched and
// false is returned.
bool ParseMode(const std::string& text, ReplyMode* mode) {
    for (ReplyMode m :
         {ReplyMode::Normal, ReplyMode::OneByte, ReplyMode::Silent, ReplyMode::Garbage}) {
        if (text == ModeName(m)) {
            *mode = m;
            return true;
        }
    }
    return false;
}

BoxSimulator::BoxSimulator(SimConfig config) : config_(std::move(config)) {}

BoxSimulator::~BoxSimulator() { Stop(); }

std::string BoxSimulator::LinkPath() const {
    return ptycom::ComLinkPath(config_.comDir, config_.portNumber);
}

std::string BoxSimulator::SlavePath() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return line_.SlavePath();
}

// The pipe is non-blocking so that Wake never blocks and the drain loop in Serve ends. If the
// device fails to open, the pipe is closed and both descriptors are set back to -1, which keeps
// Wake a no-op.
bool BoxSimulator::Start(std::string* error) {
    if (thread_.joinable()) return true;
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC | O_NONBLOCK) != 0) {
        if (error) *error = Errno("pipe");
        return false;
    }
    wakeRead_ = pipeFds[0];
    wakeWrite_ = pipeFds[1];
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = false;
        if (!OpenDevice(error)) {
            close(wakeRead_);
            close(wakeWrite_);
            wakeRead_ = wakeWrite_ = -1;
            return false;
        }
    }
    thread_ = std::thread([this] { Serve(); });
    return true;
}

// The serving thread is joined before the device and pipe are closed, so it never uses a closed
// descriptor. notify_all releases any RequestPlugChange waiter, whose predicate also accepts
// stopping_.
void BoxSimulator::Stop() {
    if (!thread_.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    Wake();
    thread_.join();
    std::lock_guard<std::mutex> lock(mutex_);
    CloseDevice();
    close(wakeRead_);
    close(wakeWrite_);
    wakeRead_ = wakeWrite_ = -1;
    changed_.notify_all();
}

// Precondition: mutex_ is held. Forgetting the lone byte keeps half a request from an earlier
// device from pairing with new input. plugs also counts the first Start.
bool BoxSimulator::OpenDevice(std::string* error) {
    if (!line_.Open(LinkPath(), error)) return false;
    haveLoneByte_ = false;
    ++counters_.plugs;
    return true;
}

// Clearing pending_ drops every reply scheduled for the device being closed.
void BoxSimulator::CloseDevice() {
    if (!line_.IsOpen()) return;
    line_.Close();
    pending_.clear();
    haveLoneByte_ = false;
}

void BoxSimulator::Wake() {
    if (wakeWrite_ < 0) return;
    // The write result is ignored: if the pipe is full, a wake-up is already pending.
    const char c = 1;
    (void)!write(wakeWrite_, &c, 1);
}

// The device is opened and closed only on the serving thread, between polls. This call posts the
// request and waits until ApplyPlugRequest has set it back to None, or until Stop has begun.
bool BoxSimulator::RequestPlugChange(PlugRequest request, std::string* error) {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!thread_.joinable() || stopping_) {
        if (error) *error = "simulator not running";
        return false;
    }
    plugRequest_ = request;
    lock.unlock();
    Wake();
    lock.lock();
    changed_.wait(lock, [this] { return plugRequest_ == PlugRequest::None || stopping_; });
    if (!plugOk_ && error) *error = plugError_;
    return plugOk_;
}

bool BoxSimulator::Unplug() { return RequestPlugChange(PlugRequest::Unplug, nullptr); }

bool BoxSimulator::Plug(std::string* error) { return RequestPlugChange(PlugRequest::Plug, error); }

bool BoxSimulator::Plugged() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return line_.IsOpen();
}

// Runs on the serving thread under mutex_. Plug on a device that is already open succeeds without
// creating a new pseudo-terminal and without counting a plug.
void BoxSimulator::ApplyPlugRequest() {
    if (plugRequest_ == PlugRequest::None) return;
    plugError_.clear();
    if (plugRequest_ == PlugRequest::Unplug) {
        CloseDevice();
        plugOk_ = true;
    } else {
        plugOk_ = line_.IsOpen() || OpenDevice(&plugError_);
    }
    plugRequest_ = PlugRequest::None;
    changed_.notify_all();
}

// Setters like this one take effect from the next request, because OnRequest reads config_ under
// the same lock; replies already queued keep their bytes and due times.
void BoxSimulator::SetInputs(uint16_t inputs) {
    std::lock_guard<std::mutex> lock(mutex_);
    config_.inputs = inputs;
}

void BoxSimulator::SetDelayMs(uint32_t delayMs) {
    std::lock_guard<std::mutex> lock(mutex_);
    config_.delayMs = delayMs;
}

void BoxSimulator::SetMode(ReplyMode mode) {
    std::lock_guard<std::mutex> lock(mutex_);
    config_.mode = mode;
}

void BoxSimulator::SetPacing(bool pace9600) {
    std::lock_guard<std::mutex> lock(mutex_);
    config_.pace9600 = pace9600;
}

void BoxSimulator::SetObserver(RequestObserver observer) {
    std::lock_guard<std::mutex> lock(mutex_);
    observer_ = std::move(observer);
}

SimConfig BoxSimulator::Config() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return config_;
}

SimCounters BoxSimulator::Counters() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return counters_;
}

std::vector<uint16_t> BoxSimulator::OutputHistory() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return {history_.begin(), history_.end()};
}

void BoxSimulator::ClearHistory() {
    std::lock_guard<std::mutex> lock(mutex_);
    history_.clear();
}

// Compares against the running total of requests, so count is absolute rather than relative to
// this call. OnRequest notifies changed_; the result is false on timeout.
bool BoxSimulator::WaitForRequests(uint64_t count, uint32_t timeoutMs) const {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                             [&] { return counters_.requests >= count; });
}

// Xorshift with shifts 13, 17 and 5 from a fixed non-zero seed, so Garbage replies repeat from run
// to run; each call returns bits 7-14 of the state.
uint8_t BoxSimulator::NextRandom() {
    random_ ^= random_ << 13;
    random_ ^= random_ >> 17;
    random_ ^= random_ << 5;
    return static_cast<uint8_t>(random_ >> 7);
}

// Bytes come in pairs. A lone byte older than kStaleByteMs belongs to no
// request any more: it is dropped and the new byte starts a new pair. A driver
// sends both bytes of a request back to back; 200 ms leaves room for a loaded
// machine and stays below the 500 ms after which a driver gives a reply up and
// sends again, so a request cut short never pairs with the next one.
void BoxSimulator::OnByte(uint8_t byte, int64_t nowUs) {
    // kStaleByteMs 200 gives 200000 us: a lone byte at t=0 followed by one at t=250000 is dropped,
    // and the new byte waits alone. A gap of exactly 200000 still pairs, because the test is
    // strict.
    if (haveLoneByte_ && nowUs - loneByteUs_ > int64_t{kStaleByteMs} * 1000) {
        haveLoneByte_ = false;
        ++counters_.staleBytes;
    }
    if (!haveLoneByte_) {
        haveLoneByte_ = true;
        loneByte_ = byte;
        loneByteUs_ = nowUs;
        return;
    }
    haveLoneByte_ = false;
    OnRequest(loneByte_, byte, nowUs);
}

// A set bit 7 in the high byte is counted but the request is still served with that bit masked:
// low 0x34, high 0x92 gives badFrames+1 and outputs 0x1234.
void BoxSimulator::OnRequest(uint8_t low, uint8_t high, int64_t nowUs) {
    if ((high & 0x80u) != 0) ++counters_.badFrames;
    const uint16_t outputs = static_cast<uint16_t>(low | ((high & 0x7Fu) << 8));
    ++counters_.requests;
    counters_.lastOutputs = outputs;
    history_.push_back(outputs);
    if (history_.size() > kHistoryLimit) history_.pop_front();
    // The observer is only queued here. Serve calls it after releasing mutex_, so the observer may
    // call back into the simulator.
    if (observer_) toObserve_.emplace_back(outputs, counters_.requests);
    changed_.notify_all();

    std::vector<uint8_t> reply;
    switch (config_.mode) {
        case ReplyMode::Normal:
            reply = {static_cast<uint8_t>(config_.inputs & 0xFFu),
                     static_cast<uint8_t>(config_.inputs >> 8)};
            break;
        case ReplyMode::OneByte:
            reply = {static_cast<uint8_t>(config_.inputs & 0xFFu)};
            break;
        case ReplyMode::Silent:
            break;
        case ReplyMode::Garbage:
            reply = {NextRandom(), NextRandom(), NextRandom()};
            break;
    }
    // Silent mode still counts the request but leaves replies unchanged.
    if (reply.empty()) return;
    ++counters_.replies;

    // The delay runs from the request's arrival. Without pacing, the whole reply goes out in one
    // write at startUs.
    const int64_t startUs = nowUs + int64_t{config_.delayMs} * 1000;
    if (!config_.pace9600) {
        pending_.push_back({startUs, std::move(reply), nowUs, true});
        return;
    }
    // At 9600 baud the request's two bytes take two byte times on the line
    // before the box has them (a pseudo-terminal delivers them at once); each
    // reply byte then arrives one byte time after the previous one.
    int64_t dueUs = startUs + 2 * int64_t{kByteTimeUs};
    // With delay 0 and kByteTimeUs 1041, a two-byte reply is due at now+3123 and now+4164. Only
    // the last entry carries lastOfReply, so the reply time is measured once.
    for (size_t i = 0; i < reply.size(); ++i) {
        dueUs += kByteTimeUs;
        pending_.push_back({dueUs, {reply[i]}, nowUs, i + 1 == reply.size()});
    }
}

// Only the front is tested, so an entry whose time has come still waits behind an earlier-queued
// one whose time has not. Due entries are dropped unsent while unplugged, and any positive write
// counts as sent.
void BoxSimulator::SendDue(int64_t nowUs) {
    while (!pending_.empty() && pending_.front().dueUs <= nowUs) {
        const Pending& due = pending_.front();
        if (line_.IsOpen()) {
            const int64_t writtenUs = NowUs();
            const ssize_t n = write(line_.Master(), due.bytes.data(), due.bytes.size());
            if (n > 0) counters_.bytesSent += static_cast<uint64_t>(n);
            if (n > 0 && due.lastOfReply) {
                ++counters_.repliesTimed;
                counters_.replyTimeUsTotal += writtenUs - due.requestUs;
            }
        }
        pending_.pop_front();
    }
}

// -1 makes ppoll wait with no timeout. For example, a front entry due 1500 us ahead gives 1500.
int BoxSimulator::PollTimeoutUs(int64_t nowUs) const {
    if (pending_.empty()) return -1;
    const int64_t waitUs = pending_.front().dueUs - nowUs;
    return waitUs <= 0 ? 0 : static_cast<int>(waitUs);
}

void BoxSimulator::Serve() {
    // Wake-ups on time to the microsecond, for the 9600-baud pacing.
    (void)prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    // Kept across rounds so that swapping with toObserve_ reuses the same two buffers.
    std::vector<std::pair<uint16_t, uint64_t>> observed;
    RequestObserver observer;
    // Each round, the stop flag, the plug request and a snapshot of the descriptor are taken under
    // the lock, and ppoll runs outside it; fd is -1 while unplugged, so only the pipe is polled.
    for (;;) {
        int fd = -1;
        int waitUs = -1;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (stopping_) break;
            ApplyPlugRequest();
            fd = line_.Master();
            waitUs = PollTimeoutUs(NowUs());
        }
        pollfd fds[2] = {{wakeRead_, POLLIN, 0}, {fd, POLLIN, 0}};
        // Split into seconds and nanoseconds: 2500000 us gives 2 s and 500000000 ns.
        timespec timeout{waitUs / 1'000'000, static_cast<long>(waitUs % 1'000'000) * 1000L};
        const int ready = ppoll(fds, fd >= 0 ? 2 : 1, waitUs < 0 ? nullptr : &timeout, nullptr);
        // EINTR just starts a new round; any other error ends the serving thread.
        if (ready < 0 && errno != EINTR) break;

        if ((fds[0].revents & POLLIN) != 0) {
            // Emptied completely so the pipe does not read as ready in the next round.
            char drain[64];
            while (read(wakeRead_, drain, sizeof drain) > 0) {
            }
        }
        uint8_t bytes[256];
        ssize_t count = 0;
        if (fd >= 0 && (fds[1].revents & POLLIN) != 0) {
            count = read(fd, bytes, sizeof bytes);
        }
        {
            std::lock_guard<std::mutex> lock(mutex_);
            const int64_t now = NowUs();
            // Every byte from one read shares one timestamp for pairing and for the reply
            // schedule.
            for (ssize_t i = 0; i < count; ++i) OnByte(bytes[i], now);
            SendDue(NowUs());
            observed.swap(toObserve_);
            // Copied under the lock, so a SetObserver made during the callbacks takes effect only
            // in the next round.
            observer = observer_;
        }
        if (observer) {
            for (const auto& [outputs, ordinal] : observed) observer(outputs, ordinal);
        }
        observed.clear();
    }
}

}  // namespace grl40sim
