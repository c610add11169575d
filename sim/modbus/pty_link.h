// A pseudo-terminal whose slave side is reachable as <dir>/com<n>, so that a
// driver opening COMn with TERVOLAN_COM_DIR=<dir> (natively), or Wine with
// COMn mapped to that link, talks to whoever holds the master side.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace modbussim {

class PtyLink {
public:
    // Opens the pair (slave side raw) and links linkPath to the slave side,
    // replacing an older link. Throws std::runtime_error on failure.
    explicit PtyLink(const std::string& linkPath);
    ~PtyLink();
    PtyLink(const PtyLink&) = delete;
    PtyLink& operator=(const PtyLink&) = delete;

    int masterFd() const { return master_; }
    const std::string& slaveName() const { return slaveName_; }
    const std::string& linkPath() const { return link_; }

    // Writes all bytes to the master side (they arrive at the driver).
    void Write(const uint8_t* bytes, size_t length);
    void Write(const std::vector<uint8_t>& bytes) { Write(bytes.data(), bytes.size()); }
    // Reads what the driver sent: waits up to timeoutMs for a first byte, then
    // takes bytes until quietMs pass without one.
    std::vector<uint8_t> ReadFrame(int timeoutMs, int quietMs = 5);
    // Discards everything the driver has sent so far.
    void Drain();

private:
    int master_ = -1;
    int slave_ = -1;  // kept open so that the master never sees a hang-up
    std::string slaveName_;
    std::string link_;
};

// "<dir>/com<n>"
std::string ComLinkPath(const std::string& dir, int port);

// CRC-16/MODBUS, appended low byte first.
uint16_t Crc(const uint8_t* bytes, size_t length);
void AppendCrc(std::vector<uint8_t>& frame);

}  // namespace modbussim
