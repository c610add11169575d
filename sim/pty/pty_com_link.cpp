/*
 * Gives a simulator a pseudo-terminal whose slave device is reachable through a symbolic link at a
 * chosen path. Open replaces any earlier pair held by the object, sets up both sides, then links
 * the path. Close removes the link and closes both descriptors. The destructor calls Close.
 */
#include "pty_com_link.h"

#include <fcntl.h>
#include <pty.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace ptycom {
namespace {

// Failures of either fcntl call are ignored; the descriptor then stays inheritable.
void SetCloseOnExec(int fd) { (void)fcntl(fd, F_SETFD, fcntl(fd, F_GETFD) | FD_CLOEXEC); }

std::string Errno(const std::string& what) { return what + ": " + std::strerror(errno); }

}  // namespace

std::string ComLinkPath(const std::string& dir, int port) {
    return dir + "/com" + std::to_string(port);
}

bool PtyComLink::Open(const std::string& linkPath, std::string* error) {
    // Reopening an object first drops its old pair and link.
    Close();
    int master = -1;
    int slave = -1;
    char name[256] = {};
    // openpty writes the slave device's path into name, which the link points to.
    if (openpty(&master, &slave, name, nullptr, nullptr) != 0) {
        if (error != nullptr) *error = Errno("openpty");
        return false;
    }
    SetCloseOnExec(master);
    SetCloseOnExec(slave);
    (void)fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
    termios tio{};
    // If the attributes cannot be read, the slave side keeps whatever settings openpty gave it.
    if (tcgetattr(slave, &tio) == 0) {
        cfmakeraw(&tio);
        cfsetispeed(&tio, B9600);
        cfsetospeed(&tio, B9600);
        tio.c_cc[VMIN] = 0;
        tio.c_cc[VTIME] = 0;
        (void)tcsetattr(slave, TCSANOW, &tio);
    }
    const size_t slash = linkPath.rfind('/');
    // slash > 0 skips mkdir for a link directly under "/". Only the last directory level is made,
    // and an already existing directory makes mkdir fail harmlessly.
    if (slash != std::string::npos && slash > 0)
        (void)mkdir(linkPath.substr(0, slash).c_str(), 0755);
    (void)unlink(linkPath.c_str());
    if (symlink(name, linkPath.c_str()) != 0) {
        if (error != nullptr) *error = Errno("link " + linkPath);
        // On failure the new pair is closed and the members stay as Close left them, closed.
        close(master);
        close(slave);
        return false;
    }
    master_ = master;
    slave_ = slave;
    slavePath_ = name;
    linkPath_ = linkPath;
    return true;
}

void PtyComLink::Close() {
    // A closed object has master_ below 0, so Close can be called any number of times.
    if (master_ < 0) return;
    (void)unlink(linkPath_.c_str());
    close(master_);
    close(slave_);
    master_ = slave_ = -1;
    slavePath_.clear();
    linkPath_.clear();
}

}  // namespace ptycom
