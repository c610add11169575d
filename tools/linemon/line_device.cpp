/*
 * Turns a port name into a device path and opens that device as a raw, non-blocking serial line in
 * a given format. OpenLineDevice first maps the baud rate to a system speed constant. It then
 * opens the device, takes an exclusive non-blocking flock and applies the termios settings. Each
 * failure after the open closes the descriptor and returns -1 with a message, built from errno
 * where a system call failed. DevicePathOf does not touch any device; it only rewrites "COMn"
 * names.
 */
#include "line_device.h"

#include <fcntl.h>
#include <sys/file.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/serial.h"

namespace linemon {
namespace {

struct SpeedOf {
    uint32_t baud;
    speed_t speed;
};
// Only these rates are accepted: a rate absent here, such as 14400, leaves the speed at B0 and is
// refused.
constexpr SpeedOf kSpeeds[] = {
    {300, B300},     {600, B600},       {1200, B1200},     {2400, B2400},
    {4800, B4800},   {9600, B9600},     {19200, B19200},   {38400, B38400},
    {57600, B57600}, {115200, B115200}, {230400, B230400},
};

// Reads errno, so it must be called right after the failing call, before anything else can change
// it.
std::string Failure(const std::string& what, const std::string& path) {
    return what + " " + path + ": " + std::strerror(errno);
}

}  // namespace

std::string DevicePathOf(const std::string& name) {
    // The prefix test ignores case, and the size test asks for at least one character after "COM".
    if (name.size() >= 4 && (name[0] == 'C' || name[0] == 'c') &&
        (name[1] == 'O' || name[1] == 'o') && (name[2] == 'M' || name[2] == 'm')) {
        char* end = nullptr;
        const long number = std::strtol(name.c_str() + 3, &end, 10);
        // The whole rest must be a number from 1 to 255: "com3" gives port 3, while "COM3x" or
        // "COM0" fall through and are used as a path unchanged.
        if (*end == '\0' && number >= 1 && number <= 255) {
            return platform::serial::DevicePath(static_cast<int>(number));
        }
    }
    return name;
}

int OpenLineDevice(const std::string& path, const linecodec::LineFormat& format, bool readOnly,
                   std::string* error) {
    speed_t speed = B0;
    // There is no break, but the entries are distinct, so at most one of them matches.
    for (const SpeedOf& s : kSpeeds) {
        if (s.baud == format.baud) speed = s.speed;
    }
    if (speed == B0) {
        *error = "no standard speed of " + std::to_string(format.baud) + " baud";
        return -1;
    }
    const int fd =
        open(path.c_str(), (readOnly ? O_RDONLY : O_RDWR) | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        *error = Failure("cannot open", path);
        return -1;
    }
    // LOCK_NB makes the call fail at once, rather than wait, while another descriptor holds the
    // lock.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        *error = path + " is in use (a driver or another tool holds it)";
        close(fd);
        return -1;
    }
    termios tio{};
    // tcgetattr fails on a file that is not a terminal, which is how such paths are rejected.
    if (tcgetattr(fd, &tio) != 0) {
        *error = Failure("not a serial port:", path);
        close(fd);
        return -1;
    }
    cfmakeraw(&tio);
    cfsetispeed(&tio, speed);
    cfsetospeed(&tio, speed);
    tio.c_cflag |= CLOCAL | CREAD;
    // The size, parity, stop and flow-control bits are cleared, so that only the format sets them:
    // a dataBits other than 7 gives 8 bits, and a parity other than 'E' or 'O' gives none.
    tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS);
    tio.c_cflag |= format.dataBits == 7 ? CS7 : CS8;
    if (format.parity == 'E') tio.c_cflag |= PARENB;
    if (format.parity == 'O') tio.c_cflag |= PARENB | PARODD;
    if (format.stopBits == 2) tio.c_cflag |= CSTOPB;
    tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY);
    // With VMIN and VTIME both 0, read returns at once with whatever is waiting, possibly nothing.
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    if (tcsetattr(fd, TCSANOW, &tio) != 0) {
        *error = Failure("cannot set the line format of", path);
        close(fd);
        return -1;
    }
    return fd;
}

}  // namespace linemon
