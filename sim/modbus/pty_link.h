// The line of a simulated Modbus slave: a pseudo-terminal linked as
// <dir>/com<n> (ptycom::PtyComLink), with the reads and writes of whole frames
// on its master side.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "pty_com_link.h"

namespace modbussim {

class PtyLink {
public:
    // Opens the pair and links linkPath (ptycom::ComLinkPath) to its slave
    // side. Throws std::runtime_error on failure.
    explicit PtyLink(const std::string& linkPath);
    PtyLink(const PtyLink&) = delete;
    PtyLink& operator=(const PtyLink&) = delete;

    int masterFd() const { return line_.Master(); }
    int slaveFd() const { return line_.Slave(); }
    const std::string& slaveName() const { return line_.SlavePath(); }
    const std::string& linkPath() const { return line_.LinkPath(); }

    // Writes all bytes to the master side (they arrive at the driver).
    void Write(const uint8_t* bytes, size_t length);
    void Write(const std::vector<uint8_t>& bytes) { Write(bytes.data(), bytes.size()); }
    // Reads what the driver sent: waits up to timeoutMs for a first byte, then
    // takes bytes until quietMs pass without one.
    std::vector<uint8_t> ReadFrame(int timeoutMs, int quietMs = 5);
    // Discards everything the driver has sent so far.
    void Drain();

private:
    ptycom::PtyComLink line_;
};

// CRC-16/MODBUS, appended low byte first.
uint16_t Crc(const uint8_t* bytes, size_t length);
void AppendCrc(std::vector<uint8_t>& frame);

}  // namespace modbussim
