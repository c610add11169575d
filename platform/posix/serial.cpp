// Serial ports natively (Linux), with the semantics of the Windows
// communication calls that serial.h names.
//
// - Naming: COMn is $TERVOLAN_COM_DIR/com<n> when that variable is set (tests
//   and simulators point it at links to pseudo-terminals), /dev/ttyS<n-1>
//   otherwise.
// - Open: open(O_RDWR | O_NOCTTY | O_NONBLOCK), then an exclusive, non-blocking
//   flock on the opened descriptor (so a link and its target are one port):
//   a second open of the same device, in this process or another, fails with
//   5 as a second CreateFile of a COM port does (TIOCEXCL would not stop
//   root). The line is put in raw mode at once (a Windows port has no cooked
//   mode), keeping its speed, framing and flow control.
// - LineState holds the kernel's termios2 (speeds of any value through BOTHER)
//   and the DCB-like fields; SetState always applies raw mode, CREAD, CLOCAL,
//   VMIN = VTIME = 0 over the termios it carries (or the port's own for a state
//   never read from a port), so a state read from a port writes back exactly.
//   RTS toggle mode is the kernel's RS-485 mode (RTS on while sending); where
//   the device has none (a pty, most USB adapters) SetState fails with 50, as
//   under Wine and with many Windows drivers.
// - Time-outs are kept per handle (all zero after Open) and honoured by Read
//   and Write with the Windows rules.
// - Events: EV_RXCHAR is "bytes arrived since the last report": the count of
//   bytes ever received is the input queue (FIONREAD) plus what Read and Purge
//   took out of it, all counted under the port's lock. EV_TXEMPTY is "the
//   output queue went empty after a Write". WaitEvent blocks in poll() on the
//   device (input) and an eventfd (SetEventMask, Close, Read, Purge and Write
//   wake it); only while unread input sits in the queue, or output is still
//   draining, does it poll on a short time-out (1 to 16 ms, doubling while
//   nothing happens), since no descriptor reports those changes.
// - Threads: every call takes the port's lock for its bookkeeping, never
//   across a blocking wait. Close marks the port closed, wakes every blocked
//   call of other threads (they fail with 995), waits for them to leave and
//   only then closes the descriptor and frees the port.
// - Errors: errno values map to Windows codes (see ErrorFromErrno); the code of
//   the latest failure is thread-local, as GetLastError is. An open that fails
//   with EIO (a ttyS without a UART behind it) counts as a missing port (2).
#include "platform/serial.h"

#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>

namespace platform::serial {
namespace {

// The kernel's struct termios2 (asm/termbits.h cannot be included beside
// <termios.h>). This layout holds on x86, x86-64, ARM and AArch64.
#if !defined(__linux__) || \
    !(defined(__x86_64__) || defined(__i386__) || defined(__aarch64__) || defined(__arm__))
#error "platform/posix/serial.cpp: termios2 layout not checked for this architecture"
#endif
struct KernelTermios {
    tcflag_t c_iflag;
    tcflag_t c_oflag;
    tcflag_t c_cflag;
    tcflag_t c_lflag;
    cc_t c_line;
    cc_t c_cc[19];
    speed_t c_ispeed;
    speed_t c_ospeed;
};
static_assert(sizeof(KernelTermios) == 44);
const unsigned long kGetTermios = _IOR('T', 0x2A, KernelTermios);  // TCGETS2
const unsigned long kSetTermios = _IOW('T', 0x2B, KernelTermios);  // TCSETS2
constexpr tcflag_t kBaudOther = 0010000;                           // BOTHER
constexpr tcflag_t kBaudMask = 0010017;                            // CBAUD
constexpr int kVTime = 5;
constexpr int kVMin = 6;

constexpr uint32_t kMaxDword = 0xFFFFFFFFu;
constexpr uint32_t kStateMagic = 0x54565354;  // marks a state that carries a termios

// What LineState holds natively.
struct NativeState {
    uint32_t magic;  // kStateMagic when termios is a port's
    uint32_t baudRate;
    char parity;
    uint8_t dataBits;
    uint8_t stopBits;
    uint8_t rtsControl;
    uint8_t binary;
    uint8_t parityCheck;
    uint8_t reserved[2];
    KernelTermios termios;
};
static_assert(sizeof(NativeState) <= sizeof(LineState), "the native state must fit LineState");
static_assert(alignof(NativeState) <= alignof(LineState));

NativeState Unpack(const LineState& state) {
    NativeState native;
    std::memcpy(&native, state.bytes, sizeof native);
    return native;
}

void Pack(const NativeState& native, LineState& state) {
    std::memcpy(state.bytes, &native, sizeof native);
}

thread_local uint32_t lastError = 0;

bool Fail(uint32_t code) {
    lastError = code;
    return false;
}

uint32_t ErrorFromErrno(int error) {
    switch (error) {
        case ENOENT:
        case ENXIO:
        case ENODEV:
            return kErrorFileNotFound;
        case EACCES:
        case EPERM:
        case EBUSY:
        case EWOULDBLOCK:
            return kErrorAccessDenied;
        case EBADF:
            return kErrorInvalidHandle;
        case ENOTTY:
        case EOPNOTSUPP:
            return kErrorNotSupported;
        case EINVAL:
            return kErrorInvalidParameter;
        case EIO:
            return kErrorGenFailure;
        default:
            return kErrorGenFailure;
    }
}

bool FailErrno() { return Fail(ErrorFromErrno(errno)); }

// "The device has no such function": what the kernel answers an ioctl that a
// driver does not implement.
bool NotSupported(int error) {
    return error == ENOTTY || error == EINVAL || error == EOPNOTSUPP || error == ENOSYS;
}

struct Speed {
    uint32_t rate;
    speed_t code;
};
constexpr Speed kSpeeds[] = {
    {50, B50},           {75, B75},           {110, B110},         {134, B134},
    {150, B150},         {200, B200},         {300, B300},         {600, B600},
    {1200, B1200},       {1800, B1800},       {2400, B2400},       {4800, B4800},
    {9600, B9600},       {19200, B19200},     {38400, B38400},     {57600, B57600},
    {115200, B115200},   {230400, B230400},   {460800, B460800},   {500000, B500000},
    {576000, B576000},   {921600, B921600},   {1000000, B1000000}, {1152000, B1152000},
    {1500000, B1500000}, {2000000, B2000000}, {2500000, B2500000}, {3000000, B3000000},
    {3500000, B3500000}, {4000000, B4000000},
};

uint32_t RateOf(const KernelTermios& t) {
    tcflag_t code = t.c_cflag & kBaudMask;
    if (code == kBaudOther) return t.c_ospeed;
    for (const Speed& s : kSpeeds) {
        if (s.code == code) return s.rate;
    }
    return 0;
}

void SetRate(KernelTermios& t, uint32_t rate) {
    t.c_cflag &= ~kBaudMask;
    t.c_cflag &= ~(kBaudMask << 16);  // input speed: same as output
    for (const Speed& s : kSpeeds) {
        if (s.rate == rate) {
            t.c_cflag |= s.code;
            t.c_ispeed = t.c_ospeed = rate;
            return;
        }
    }
    t.c_cflag |= kBaudOther;
    t.c_ispeed = t.c_ospeed = rate;
}

// The fields of a state as the termios shows them.
void FieldsFromTermios(const KernelTermios& t, NativeState& s) {
    s.baudRate = RateOf(t);
    if ((t.c_cflag & PARENB) == 0) {
        s.parity = 'N';
    } else if ((t.c_cflag & CMSPAR) != 0) {
        s.parity = (t.c_cflag & PARODD) != 0 ? 'M' : 'S';
    } else {
        s.parity = (t.c_cflag & PARODD) != 0 ? 'O' : 'E';
    }
    switch (t.c_cflag & CSIZE) {
        case CS5:
            s.dataBits = 5;
            break;
        case CS6:
            s.dataBits = 6;
            break;
        case CS7:
            s.dataBits = 7;
            break;
        default:
            s.dataBits = 8;
            break;
    }
    s.stopBits = (t.c_cflag & CSTOPB) != 0 ? 2 : 1;
    s.parityCheck = (t.c_iflag & INPCK) != 0 ? 1 : 0;
    s.binary = 1;
}

char UpperParity(char parity) {
    return (parity >= 'a' && parity <= 'z') ? static_cast<char>(parity - 'a' + 'A') : parity;
}

bool ValidFields(const NativeState& s) {
    char parity = UpperParity(s.parity);
    return s.baudRate != 0 && s.dataBits >= 5 && s.dataBits <= 8 &&
           (s.stopBits == 1 || s.stopBits == 2) &&
           (parity == 'N' || parity == 'E' || parity == 'O' || parity == 'M' || parity == 'S') &&
           s.rtsControl <= static_cast<uint8_t>(RtsControl::Toggle);
}

// Raw mode with the state's framing over base (flow control by XON/XOFF and
// the other settings of base are kept).
KernelTermios Compose(KernelTermios t, const NativeState& s) {
    t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL |
                                        IUCLC | IMAXBEL | INPCK | IGNPAR);
    if (s.parityCheck != 0) t.c_iflag |= INPCK;
    t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    t.c_lflag &= ~static_cast<tcflag_t>(ECHO | ECHOE | ECHOK | ECHONL | ECHOCTL | ECHOPRT | ECHOKE |
                                        ICANON | ISIG | IEXTEN | XCASE | TOSTOP);
    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
    t.c_cflag |= CREAD | CLOCAL;
    static constexpr tcflag_t kSizes[] = {CS5, CS6, CS7, CS8};
    t.c_cflag |= kSizes[s.dataBits - 5];
    switch (UpperParity(s.parity)) {
        case 'E':
            t.c_cflag |= PARENB;
            break;
        case 'O':
            t.c_cflag |= PARENB | PARODD;
            break;
        case 'M':
            t.c_cflag |= PARENB | PARODD | CMSPAR;
            break;
        case 'S':
            t.c_cflag |= PARENB | CMSPAR;
            break;
        default:
            break;
    }
    if (s.stopBits == 2) t.c_cflag |= CSTOPB;
    if (s.rtsControl == static_cast<uint8_t>(RtsControl::Handshake)) t.c_cflag |= CRTSCTS;
    t.c_cc[kVMin] = 0;
    t.c_cc[kVTime] = 0;
    SetRate(t, s.baudRate);
    return t;
}

using Clock = std::chrono::steady_clock;

// Milliseconds left until deadline for poll(), -1 for none.
int PollTimeout(const std::optional<Clock::time_point>& deadline) {
    if (!deadline) return -1;
    auto left = std::chrono::ceil<std::chrono::milliseconds>(*deadline - Clock::now()).count();
    if (left <= 0) return 0;
    return static_cast<int>(std::min<int64_t>(left, 1 << 30));
}

void Signal(int eventFd) {
    uint64_t one = 1;
    ssize_t ignored = ::write(eventFd, &one, sizeof one);
    (void)ignored;
}

void Drain(int eventFd) {
    uint64_t count;
    ssize_t ignored = ::read(eventFd, &count, sizeof count);
    (void)ignored;
}

}  // namespace

struct Port {
    int fd = -1;
    int cancelFd = -1;  // readable once the port is closing (never drained)
    int wakeFd = -1;    // wakes a pending WaitEvent (drained by it)

    std::mutex mutex;
    std::condition_variable idle;  // signalled when a call leaves
    int activeCalls = 0;
    bool closing = false;

    Timeouts timeouts{};
    uint32_t inQueueSize = 0;
    uint32_t outQueueSize = 0;
    RtsControl rtsLevel = RtsControl::Enable;  // Enable/Disable as last applied
    bool rs485On = false;                      // toggle mode set by us

    uint32_t eventMask = 0;
    uint64_t maskGeneration = 0;
    bool waiting = false;
    uint64_t bytesTaken = 0;     // bytes Read or Purge took from the input queue
    uint64_t reportedTotal = 0;  // bytes received as of the last EV_RXCHAR (or mask)
    bool outputPending = false;  // written since the last EV_TXEMPTY

    serial_icounter_struct counters{};
    bool countersKnown = false;

    // The framing (size, parity) last asked for and what the device showed
    // just after: a pty forces 8 bits without parity, and would otherwise
    // report other framing than was set.
    bool framingKnown = false;
    tcflag_t framingAsked = 0;
    tcflag_t framingShown = 0;
};

namespace {

// A call in progress on a port: refused once the port is closing; Close waits
// until every call has left.
class Call {
public:
    explicit Call(Port* port) : port_(port) {
        if (port_ == nullptr) {
            lastError = kErrorInvalidHandle;
            return;
        }
        std::lock_guard lock(port_->mutex);
        if (port_->closing) {
            lastError = kErrorInvalidHandle;
            port_ = nullptr;
            return;
        }
        ++port_->activeCalls;
    }
    ~Call() {
        if (port_ == nullptr) return;
        std::lock_guard lock(port_->mutex);
        --port_->activeCalls;
        port_->idle.notify_all();
    }
    Call(const Call&) = delete;
    Call& operator=(const Call&) = delete;

    explicit operator bool() const { return port_ != nullptr; }

private:
    Port* port_;
};

uint32_t InQueue(const Port& port) {
    int count = 0;
    if (::ioctl(port.fd, FIONREAD, &count) != 0 || count < 0) return 0;
    return static_cast<uint32_t>(count);
}

uint32_t OutQueue(const Port& port) {
    int count = 0;
    if (::ioctl(port.fd, TIOCOUTQ, &count) != 0 || count < 0) return 0;
    return static_cast<uint32_t>(count);
}

// Waits until fd is ready for events or deadline passes; false with 995 when
// the port is closing, or with the device's error.
bool WaitReady(Port& port, short events, const std::optional<Clock::time_point>& deadline,
               bool& ready) {
    ready = false;
    for (;;) {
        pollfd fds[2] = {{port.fd, events, 0}, {port.cancelFd, POLLIN, 0}};
        int n = ::poll(fds, 2, PollTimeout(deadline));
        if (n < 0) {
            if (errno == EINTR) continue;
            return FailErrno();
        }
        if ((fds[1].revents & POLLIN) != 0) return Fail(kErrorOperationAborted);
        if ((fds[0].revents & (POLLERR | POLLNVAL)) != 0) return Fail(kErrorGenFailure);
        ready = (fds[0].revents & (events | POLLHUP)) != 0;
        return true;
    }
}

// Reads what the queue holds, up to length; counts it as taken. -1 on error.
ssize_t ReadAvailable(Port& port, uint8_t* buffer, size_t length) {
    std::lock_guard lock(port.mutex);
    ssize_t got;
    do {
        got = ::read(port.fd, buffer, length);
    } while (got < 0 && errno == EINTR);
    if (got < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK) return 0;
        return -1;
    }
    port.bytesTaken += static_cast<uint64_t>(got);
    if (got > 0 && port.waiting) Signal(port.wakeFd);
    return got;
}

bool ApplyRs485(Port& port, bool on) {
    serial_rs485 conf{};
    if (::ioctl(port.fd, TIOCGRS485, &conf) != 0) return false;
    if (on) {
        conf.flags |= SER_RS485_ENABLED | SER_RS485_RTS_ON_SEND;
        conf.flags &= ~static_cast<uint32_t>(SER_RS485_RTS_AFTER_SEND);
    } else {
        conf.flags &= ~static_cast<uint32_t>(SER_RS485_ENABLED);
    }
    return ::ioctl(port.fd, TIOCSRS485, &conf) == 0;
}

constexpr tcflag_t kFramingBits = CSIZE | PARENB | PARODD | CMSPAR;

// The port's termios, with the framing last set where the device did not keep
// it (caller holds the lock).
bool ReadTermios(const Port& port, KernelTermios& t) {
    if (::ioctl(port.fd, kGetTermios, &t) != 0) return FailErrno();
    if (port.framingKnown && (t.c_cflag & kFramingBits) == port.framingShown) {
        t.c_cflag = (t.c_cflag & ~kFramingBits) | port.framingAsked;
    }
    return true;
}

// Applies t (caller holds the lock) and notes the framing shown afterwards.
bool WriteTermios(Port& port, const KernelTermios& t) {
    if (::ioctl(port.fd, kSetTermios, &t) != 0) return FailErrno();
    KernelTermios shown{};
    if (::ioctl(port.fd, kGetTermios, &shown) == 0) {
        port.framingKnown = true;
        port.framingAsked = t.c_cflag & kFramingBits;
        port.framingShown = shown.c_cflag & kFramingBits;
    }
    return true;
}

}  // namespace

uint32_t LastError() { return lastError; }

std::string DevicePath(int portNumber) {
    const char* directory = std::getenv("TERVOLAN_COM_DIR");
    if (directory != nullptr && *directory != '\0') {
        std::string path = directory;
        if (path.back() != '/') path += '/';
        return path + "com" + std::to_string(portNumber);
    }
    return "/dev/ttyS" + std::to_string(portNumber - 1);
}

Handle Open(int portNumber, OpenMode /*mode: the same natively*/) {
    if (portNumber < 1) {
        Fail(kErrorFileNotFound);
        return nullptr;
    }
    std::string path = DevicePath(portNumber);
    int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        Fail(errno == EIO ? kErrorFileNotFound : ErrorFromErrno(errno));
        return nullptr;
    }
    auto fail = [fd](uint32_t code) -> Handle {
        ::close(fd);
        Fail(code);
        return nullptr;
    };
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        return fail(errno == EWOULDBLOCK ? kErrorAccessDenied : ErrorFromErrno(errno));
    }
    KernelTermios t{};
    if (::ioctl(fd, kGetTermios, &t) != 0) return fail(ErrorFromErrno(errno));
    NativeState fields{};
    FieldsFromTermios(t, fields);
    fields.rtsControl = static_cast<uint8_t>((t.c_cflag & CRTSCTS) != 0 ? RtsControl::Handshake
                                                                        : RtsControl::Enable);
    // Software flow control off, as on a Windows port that nobody set up: the
    // default termios of a Linux terminal has IXON, which would swallow bytes
    // 0x11 and 0x13 of binary frames.
    t.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    KernelTermios raw = Compose(t, fields);

    int cancelFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    int wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (cancelFd < 0 || wakeFd < 0) {
        int error = errno;
        if (cancelFd >= 0) ::close(cancelFd);
        if (wakeFd >= 0) ::close(wakeFd);
        return fail(ErrorFromErrno(error));
    }
    auto* port = new Port;
    port->fd = fd;
    port->cancelFd = cancelFd;
    port->wakeFd = wakeFd;
    if (!WriteTermios(*port, raw)) {
        uint32_t error = lastError;
        ::close(cancelFd);
        ::close(wakeFd);
        delete port;
        return fail(error);
    }
    return port;
}

bool Close(Handle port) {
    if (port == nullptr) return Fail(kErrorInvalidHandle);
    {
        std::unique_lock lock(port->mutex);
        if (port->closing) return Fail(kErrorInvalidHandle);
        port->closing = true;
        Signal(port->cancelFd);
        Signal(port->wakeFd);
        port->idle.wait(lock, [port] { return port->activeCalls == 0; });
    }
    ::close(port->fd);  // releases the lock on the device
    ::close(port->cancelFd);
    ::close(port->wakeFd);
    delete port;
    return true;
}

bool GetState(Handle port, LineState& state) {
    Call call(port);
    if (!call) return false;
    std::lock_guard lock(port->mutex);
    KernelTermios t{};
    if (!ReadTermios(*port, t)) return false;
    NativeState native{};
    native.magic = kStateMagic;
    native.termios = t;
    FieldsFromTermios(t, native);
    RtsControl rts = port->rs485On                ? RtsControl::Toggle
                     : (t.c_cflag & CRTSCTS) != 0 ? RtsControl::Handshake
                                                  : port->rtsLevel;
    native.rtsControl = static_cast<uint8_t>(rts);
    std::memset(state.bytes, 0, sizeof state.bytes);
    Pack(native, state);
    return true;
}

bool SetState(Handle port, const LineState& state) {
    Call call(port);
    if (!call) return false;
    NativeState native = Unpack(state);
    if (!ValidFields(native)) return Fail(kErrorInvalidParameter);
    auto control = static_cast<RtsControl>(native.rtsControl);
    std::lock_guard lock(port->mutex);
    KernelTermios base{};
    if (native.magic == kStateMagic) {
        base = native.termios;
    } else if (!ReadTermios(*port, base)) {
        return false;
    }
    KernelTermios t = Compose(base, native);
    if (control == RtsControl::Toggle && !port->rs485On) {
        if (!ApplyRs485(*port, true)) {
            return Fail(NotSupported(errno) ? kErrorNotSupported : ErrorFromErrno(errno));
        }
        port->rs485On = true;
    } else if (control != RtsControl::Toggle && port->rs485On) {
        (void)ApplyRs485(*port, false);
        port->rs485On = false;
    }
    if (!WriteTermios(*port, t)) return false;
    if (control == RtsControl::Enable || control == RtsControl::Disable) {
        int bits = TIOCM_RTS;
        if (::ioctl(port->fd, control == RtsControl::Enable ? TIOCMBIS : TIOCMBIC, &bits) != 0 &&
            !NotSupported(errno)) {
            return FailErrno();
        }
        port->rtsLevel = control;
    }
    return true;
}

bool GetTimeouts(Handle port, Timeouts& timeouts) {
    Call call(port);
    if (!call) return false;
    std::lock_guard lock(port->mutex);
    timeouts = port->timeouts;
    return true;
}

bool SetTimeouts(Handle port, const Timeouts& timeouts) {
    Call call(port);
    if (!call) return false;
    if (timeouts.readInterval == kMaxDword && timeouts.readTotalConstant == kMaxDword) {
        return Fail(kErrorInvalidParameter);
    }
    std::lock_guard lock(port->mutex);
    port->timeouts = timeouts;
    return true;
}

bool SetQueueSizes(Handle port, uint32_t inBytes, uint32_t outBytes) {
    Call call(port);
    if (!call) return false;
    std::lock_guard lock(port->mutex);
    port->inQueueSize = inBytes;
    port->outQueueSize = outBytes;
    return true;
}

bool Purge(Handle port, uint32_t flags) {
    Call call(port);
    if (!call) return false;
    std::lock_guard lock(port->mutex);
    if ((flags & kPurgeRxClear) != 0) {
        uint32_t dropped = InQueue(*port);
        if (::tcflush(port->fd, TCIFLUSH) != 0) return FailErrno();
        port->bytesTaken += dropped;
    }
    if ((flags & kPurgeTxClear) != 0) {
        if (::tcflush(port->fd, TCOFLUSH) != 0) return FailErrno();
    }
    if (port->waiting) Signal(port->wakeFd);
    return true;
}

bool ClearErrors(Handle port, uint32_t* errors, QueueStatus* status) {
    Call call(port);
    if (!call) return false;
    std::lock_guard lock(port->mutex);
    uint32_t found = 0;
    serial_icounter_struct now{};
    if (::ioctl(port->fd, TIOCGICOUNT, &now) == 0) {
        if (port->countersKnown) {
            const serial_icounter_struct& was = port->counters;
            if (now.buf_overrun != was.buf_overrun) found |= 0x0001;  // CE_RXOVER
            if (now.overrun != was.overrun) found |= 0x0002;          // CE_OVERRUN
            if (now.parity != was.parity) found |= 0x0004;            // CE_RXPARITY
            if (now.frame != was.frame) found |= 0x0008;              // CE_FRAME
            if (now.brk != was.brk) found |= 0x0010;                  // CE_BREAK
        }
        port->counters = now;
        port->countersKnown = true;
    }
    if (errors != nullptr) *errors = found;
    if (status != nullptr) *status = {InQueue(*port), OutQueue(*port)};
    return true;
}

bool BuildState(const char* definition, LineState& state) {
    if (definition == nullptr) return Fail(kErrorInvalidParameter);
    NativeState native = Unpack(state);
    const char* p = definition;
    auto skipBlanks = [&p] {
        while (*p == ' ' || *p == '\t') ++p;
    };
    skipBlanks();
    // An optional "COMn:" device prefix.
    if (strncasecmp(p, "COM", 3) == 0) {
        const char* q = p + 3;
        while (*q >= '0' && *q <= '9') ++q;
        if (*q == ':') p = q + 1;
    }
    auto number = [](const char* text, size_t length, uint32_t& value) {
        if (length == 0 || length > 9) return false;
        value = 0;
        for (size_t i = 0; i < length; ++i) {
            if (text[i] < '0' || text[i] > '9') return false;
            value = value * 10 + static_cast<uint32_t>(text[i] - '0');
        }
        return true;
    };
    bool any = false;
    for (;;) {
        skipBlanks();
        if (*p == '\0') break;
        const char* key = p;
        while (*p != '\0' && *p != '=' && *p != ' ' && *p != '\t') ++p;
        size_t keyLength = static_cast<size_t>(p - key);
        if (*p != '=') return Fail(kErrorInvalidParameter);
        const char* value = ++p;
        while (*p != '\0' && *p != ' ' && *p != '\t') ++p;
        size_t valueLength = static_cast<size_t>(p - value);
        auto is = [&](const char* name) {
            return keyLength == std::strlen(name) && strncasecmp(key, name, keyLength) == 0;
        };
        uint32_t n = 0;
        if (is("baud")) {
            if (!number(value, valueLength, n) || n == 0) return Fail(kErrorInvalidParameter);
            native.baudRate = n;
        } else if (is("parity")) {
            char letter = valueLength == 1 ? UpperParity(value[0]) : '\0';
            if (letter != 'N' && letter != 'E' && letter != 'O' && letter != 'M' && letter != 'S') {
                return Fail(kErrorInvalidParameter);
            }
            native.parity = letter;
        } else if (is("data")) {
            if (!number(value, valueLength, n) || n < 5 || n > 8) {
                return Fail(kErrorInvalidParameter);
            }
            native.dataBits = static_cast<uint8_t>(n);
        } else if (is("stop")) {
            if (!number(value, valueLength, n) || (n != 1 && n != 2)) {
                return Fail(kErrorInvalidParameter);
            }
            native.stopBits = static_cast<uint8_t>(n);
        } else {
            return Fail(kErrorInvalidParameter);
        }
        any = true;
    }
    if (!any) return Fail(kErrorInvalidParameter);
    native.binary = 1;
    Pack(native, state);
    return true;
}

void SetLineSettings(LineState& state, const LineSettings& settings) {
    NativeState native = Unpack(state);
    native.baudRate = settings.baudRate;
    native.parity = UpperParity(settings.parity);
    native.dataBits = settings.dataBits;
    native.stopBits = settings.stopBits;
    Pack(native, state);
}

LineSettings GetLineSettings(const LineState& state) {
    NativeState native = Unpack(state);
    return {native.baudRate, native.parity, native.dataBits, native.stopBits};
}

void SetBinaryMode(LineState& state, bool binary) {
    NativeState native = Unpack(state);
    native.binary = binary ? 1 : 0;
    Pack(native, state);
}

void SetParityCheck(LineState& state, bool check) {
    NativeState native = Unpack(state);
    native.parityCheck = check ? 1 : 0;
    Pack(native, state);
}

void SetRtsControl(LineState& state, RtsControl control) {
    NativeState native = Unpack(state);
    native.rtsControl = static_cast<uint8_t>(control);
    Pack(native, state);
}

RtsControl GetRtsControl(const LineState& state) {
    return static_cast<RtsControl>(Unpack(state).rtsControl & 3u);
}

bool Read(Handle port, void* buffer, uint32_t length, uint32_t* transferred) {
    if (transferred != nullptr) *transferred = 0;
    Call call(port);
    if (!call) return false;
    if (length == 0) return true;
    if (buffer == nullptr) return Fail(kErrorInvalidParameter);
    Timeouts t;
    {
        std::lock_guard lock(port->mutex);
        t = port->timeouts;
    }
    auto* bytes = static_cast<uint8_t*>(buffer);
    uint32_t done = 0;
    auto take = [&]() -> bool {
        ssize_t got = ReadAvailable(*port, bytes + done, length - done);
        if (got < 0) return FailErrno();
        done += static_cast<uint32_t>(got);
        return true;
    };
    auto finish = [&]() {
        if (transferred != nullptr) *transferred = done;
        return true;
    };

    const Clock::time_point start = Clock::now();
    if (t.readInterval == kMaxDword && t.readTotalMultiplier == 0 && t.readTotalConstant == 0) {
        // Return at once with what is there.
        return take() && finish();
    }
    if (t.readInterval == kMaxDword &&
        (t.readTotalMultiplier == 0 || t.readTotalMultiplier == kMaxDword) &&
        t.readTotalConstant != 0) {
        // At once if anything is there, else wait up to the constant for the
        // first byte, then return what is there.
        if (!take()) return false;
        if (done > 0) return finish();
        auto deadline = start + std::chrono::milliseconds(t.readTotalConstant);
        for (;;) {
            bool ready = false;
            if (!WaitReady(*port, POLLIN, deadline, ready)) return false;
            if (!take()) return false;
            if (done > 0 || Clock::now() >= deadline) return finish();
            if (ready) {
                // Readable without data (the other side hung up): do not spin.
                ::usleep(1000);
            }
        }
    }
    // The general rules: a total time-out (multiplier x length + constant) when
    // either is non-zero, an interval time-out between bytes when non-zero;
    // all zero waits until every byte is in.
    std::optional<Clock::time_point> total;
    if (t.readTotalMultiplier != 0 || t.readTotalConstant != 0) {
        uint64_t ms = uint64_t{t.readTotalMultiplier} * length + t.readTotalConstant;
        total = start + std::chrono::milliseconds(std::min<uint64_t>(ms, uint64_t{1} << 40));
    }
    const bool useInterval = t.readInterval != 0 && t.readInterval != kMaxDword;
    Clock::time_point lastByte = start;
    for (;;) {
        uint32_t before = done;
        if (!take()) return false;
        Clock::time_point now = Clock::now();
        if (done > before) lastByte = now;
        if (done == length) return finish();
        std::optional<Clock::time_point> deadline = total;
        if (useInterval && done > 0) {
            auto gapEnd = lastByte + std::chrono::milliseconds(t.readInterval);
            if (!deadline || gapEnd < *deadline) deadline = gapEnd;
        }
        if (deadline && now >= *deadline) return finish();
        bool ready = false;
        if (!WaitReady(*port, POLLIN, deadline, ready)) return false;
        if (ready) {
            uint32_t had = done;
            if (!take()) return false;
            if (done > had) {
                lastByte = Clock::now();
            } else {
                ::usleep(1000);  // readable without data: do not spin
            }
            if (done == length) return finish();
        }
    }
}

bool Write(Handle port, const void* buffer, uint32_t length, uint32_t* transferred) {
    if (transferred != nullptr) *transferred = 0;
    Call call(port);
    if (!call) return false;
    if (length == 0) return true;
    if (buffer == nullptr) return Fail(kErrorInvalidParameter);
    Timeouts t;
    {
        std::lock_guard lock(port->mutex);
        t = port->timeouts;
    }
    std::optional<Clock::time_point> deadline;
    if (t.writeTotalMultiplier != 0 || t.writeTotalConstant != 0) {
        uint64_t ms = uint64_t{t.writeTotalMultiplier} * length + t.writeTotalConstant;
        deadline =
            Clock::now() + std::chrono::milliseconds(std::min<uint64_t>(ms, uint64_t{1} << 40));
    }
    const auto* bytes = static_cast<const uint8_t*>(buffer);
    uint32_t done = 0;
    while (done < length) {
        ssize_t put;
        {
            std::lock_guard lock(port->mutex);
            do {
                put = ::write(port->fd, bytes + done, length - done);
            } while (put < 0 && errno == EINTR);
            if (put > 0) {
                port->outputPending = true;
                if (port->waiting) Signal(port->wakeFd);
            }
        }
        if (put < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            if (transferred != nullptr) *transferred = done;
            return FailErrno();
        }
        if (put > 0) {
            done += static_cast<uint32_t>(put);
            continue;
        }
        if (deadline && Clock::now() >= *deadline) break;  // timed out: a short write
        bool ready = false;
        if (!WaitReady(*port, POLLOUT, deadline, ready)) {
            if (transferred != nullptr) *transferred = done;
            return false;
        }
    }
    if (transferred != nullptr) *transferred = done;
    return true;
}

bool SetRts(Handle port, bool on) {
    Call call(port);
    if (!call) return false;
    int bits = TIOCM_RTS;
    if (::ioctl(port->fd, on ? TIOCMBIS : TIOCMBIC, &bits) != 0) {
        return Fail(NotSupported(errno) ? kErrorNotSupported : ErrorFromErrno(errno));
    }
    return true;
}

bool SetEventMask(Handle port, uint32_t mask) {
    Call call(port);
    if (!call) return false;
    std::lock_guard lock(port->mutex);
    port->eventMask = mask;
    ++port->maskGeneration;
    port->reportedTotal = InQueue(*port) + port->bytesTaken;
    if (port->waiting) Signal(port->wakeFd);
    return true;
}

bool WaitEvent(Handle port, uint32_t* events) {
    if (events != nullptr) *events = 0;
    Call call(port);
    if (!call) return false;
    uint64_t generation;
    {
        std::lock_guard lock(port->mutex);
        if (port->waiting || port->eventMask == 0) return Fail(kErrorInvalidParameter);
        port->waiting = true;
        generation = port->maskGeneration;
    }
    constexpr int kFirstPollMs = 1;
    constexpr int kLongestPollMs = 16;
    int backoffMs = kFirstPollMs;
    bool watchDevice = true;  // false for one round after a readiness without news
    uint32_t found = 0;
    uint32_t error = 0;
    for (;;) {
        bool waitDevice;
        bool useTimeout;
        {
            std::lock_guard lock(port->mutex);
            if (port->closing || port->maskGeneration != generation) {
                error = kErrorOperationAborted;
                break;
            }
            uint32_t inQueue = InQueue(*port);
            uint64_t total = inQueue + port->bytesTaken;
            if ((port->eventMask & kEventRxChar) != 0 && total > port->reportedTotal) {
                found |= kEventRxChar;
                port->reportedTotal = total;
            }
            if ((port->eventMask & kEventTxEmpty) != 0 && port->outputPending &&
                OutQueue(*port) == 0) {
                found |= kEventTxEmpty;
                port->outputPending = false;
            }
            if (found != 0) break;
            bool rxWatched = (port->eventMask & kEventRxChar) != 0;
            waitDevice = rxWatched && inQueue == 0 && watchDevice;
            useTimeout = (rxWatched && inQueue > 0) || !watchDevice ||
                         ((port->eventMask & kEventTxEmpty) != 0 && port->outputPending);
        }
        pollfd fds[2] = {{port->wakeFd, POLLIN, 0}, {port->fd, POLLIN, 0}};
        int n = ::poll(fds, waitDevice ? 2 : 1, useTimeout ? backoffMs : -1);
        if (n < 0 && errno != EINTR) {
            error = ErrorFromErrno(errno);
            break;
        }
        if (n > 0 && (fds[0].revents & POLLIN) != 0) {
            Drain(port->wakeFd);
            backoffMs = kFirstPollMs;
        } else if (n == 0) {
            backoffMs = std::min(backoffMs * 2, kLongestPollMs);
        }
        watchDevice = true;
        if (waitDevice && n > 0 && fds[1].revents != 0) {
            if ((fds[1].revents & (POLLERR | POLLNVAL)) != 0) {
                error = kErrorGenFailure;
                break;
            }
            // Readable (or hung up): the next round sees new bytes; if there
            // are none, it waits on its time-out instead of spinning.
            if ((fds[1].revents & POLLHUP) != 0 || InQueue(*port) == 0) watchDevice = false;
        }
    }
    {
        std::lock_guard lock(port->mutex);
        port->waiting = false;
    }
    if (error != 0) return Fail(error);
    if (events != nullptr) *events = found;
    return true;
}

}  // namespace platform::serial
