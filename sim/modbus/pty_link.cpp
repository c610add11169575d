/*
 * Frame-level I/O on the master side of a pseudo-terminal held by ptycom::PtyComLink, plus the
 * Modbus CRC. Write pushes all bytes through partial writes, ReadFrame gathers a burst ended by a
 * quiet gap, and Drain discards pending input.
 */
#include "pty_link.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace modbussim {

PtyLink::PtyLink(const std::string& linkPath) {
    std::string error;
    if (!line_.Open(linkPath, &error)) throw std::runtime_error(error);
}

// A zero-length or would-block write waits up to 10 ms for room and retries; any other error drops
// the rest without a report.
void PtyLink::Write(const uint8_t* bytes, size_t length) {
    size_t done = 0;
    while (done < length) {
        const ssize_t n = write(masterFd(), bytes + done, length - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
        } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
            return;
        } else {
            pollfd p{masterFd(), POLLOUT, 0};
            poll(&p, 1, 10);
        }
    }
}

std::vector<uint8_t> PtyLink::ReadFrame(int timeoutMs, int quietMs) {
    std::vector<uint8_t> frame;
    int wait = timeoutMs;
    for (;;) {
        pollfd p{masterFd(), POLLIN, 0};
        // The first poll waits timeoutMs and later ones wait quietMs. A timeout, error or hang-up
        // ends the frame, so an empty vector means nothing came.
        if (poll(&p, 1, wait) <= 0 || (p.revents & POLLIN) == 0) break;
        uint8_t buffer[256];
        const ssize_t n = read(masterFd(), buffer, sizeof buffer);
        if (n <= 0) break;
        frame.insert(frame.end(), buffer, buffer + n);
        wait = quietMs;
    }
    return frame;
}

void PtyLink::Drain() {
    uint8_t buffer[256];
    while (read(masterFd(), buffer, sizeof buffer) > 0) {
    }
}

// Reflected CRC-16 with polynomial 0xA001 and start value 0xFFFF, computed one bit at a time.
uint16_t Crc(const uint8_t* bytes, size_t length) {
    uint16_t crc = 0xFFFF;
    for (size_t i = 0; i < length; ++i) {
        crc = static_cast<uint16_t>(crc ^ bytes[i]);
        for (int bit = 0; bit < 8; ++bit) {
            crc = (crc & 1u) != 0 ? static_cast<uint16_t>((crc >> 1) ^ 0xA001)
                                  : static_cast<uint16_t>(crc >> 1);
        }
    }
    return crc;
}

void AppendCrc(std::vector<uint8_t>& frame) {
    const uint16_t crc = Crc(frame.data(), frame.size());
    frame.push_back(static_cast<uint8_t>(crc & 0xFF));
    frame.push_back(static_cast<uint8_t>(crc >> 8));
}

}  // namespace modbussim
