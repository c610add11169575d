#include "pty_link.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace modbussim {

PtyLink::PtyLink(const std::string& linkPath) : link_(linkPath) {
    char name[256] = {};
    if (openpty(&master_, &slave_, name, nullptr, nullptr) != 0) {
        throw std::runtime_error(std::string("openpty: ") + std::strerror(errno));
    }
    slaveName_ = name;
    termios tio{};
    tcgetattr(slave_, &tio);
    cfmakeraw(&tio);
    tcsetattr(slave_, TCSANOW, &tio);
    fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
    unlink(link_.c_str());
    if (symlink(slaveName_.c_str(), link_.c_str()) != 0) {
        const std::string why = std::strerror(errno);
        close(master_);
        close(slave_);
        throw std::runtime_error("symlink " + link_ + ": " + why);
    }
}

PtyLink::~PtyLink() {
    unlink(link_.c_str());
    close(master_);
    close(slave_);
}

void PtyLink::Write(const uint8_t* bytes, size_t length) {
    size_t done = 0;
    while (done < length) {
        const ssize_t n = write(master_, bytes + done, length - done);
        if (n > 0) {
            done += static_cast<size_t>(n);
        } else if (n < 0 && errno != EAGAIN && errno != EINTR) {
            return;
        } else {
            pollfd p{master_, POLLOUT, 0};
            poll(&p, 1, 10);
        }
    }
}

std::vector<uint8_t> PtyLink::ReadFrame(int timeoutMs, int quietMs) {
    std::vector<uint8_t> frame;
    int wait = timeoutMs;
    for (;;) {
        pollfd p{master_, POLLIN, 0};
        if (poll(&p, 1, wait) <= 0 || (p.revents & POLLIN) == 0) break;
        uint8_t buffer[256];
        const ssize_t n = read(master_, buffer, sizeof buffer);
        if (n <= 0) break;
        frame.insert(frame.end(), buffer, buffer + n);
        wait = quietMs;
    }
    return frame;
}

void PtyLink::Drain() {
    uint8_t buffer[256];
    while (read(master_, buffer, sizeof buffer) > 0) {
    }
}

std::string ComLinkPath(const std::string& dir, int port) {
    return dir + "/com" + std::to_string(port);
}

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
