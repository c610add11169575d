// A pseudo-terminal whose slave side is reachable as <dir>/com<n>: a driver
// opening COMn with TERVOLAN_COM_DIR=<dir> (natively), or Wine with COMn mapped
// to that link, talks to whoever holds the master side. Simulators, tests and
// fuzzers all make their lines with it.
#pragma once

#include <string>

namespace ptycom {

// "<dir>/com<n>"
std::string ComLinkPath(const std::string& dir, int port);

class PtyComLink {
public:
    PtyComLink() = default;
    ~PtyComLink() { Close(); }
    PtyComLink(const PtyComLink&) = delete;
    PtyComLink& operator=(const PtyComLink&) = delete;

    // Opens a pair and links linkPath to its slave side, replacing an older
    // link (the link's directory is made when missing). The slave side is raw
    // at 9600 baud with reads returning at once (VMIN 0, VTIME 0) until its
    // user sets its own; it stays open here so that the master never sees a
    // hang-up between two opens. The master side is non-blocking. Both are
    // closed on exec. False, with *error set, on failure.
    bool Open(const std::string& linkPath, std::string* error = nullptr);
    // Removes the link and closes both sides.
    void Close();

    bool IsOpen() const { return master_ >= 0; }
    int Master() const { return master_; }
    int Slave() const { return slave_; }
    const std::string& SlavePath() const { return slavePath_; }
    const std::string& LinkPath() const { return linkPath_; }

private:
    int master_ = -1;
    int slave_ = -1;
    std::string slavePath_;
    std::string linkPath_;
};

}  // namespace ptycom
