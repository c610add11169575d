/*
 * Builds the grl40 test rig: a test host with the given input and output counts, a private COM
 * directory, and simulated boxes keyed by port. The constructor exports the directory through
 * TERVOLAN_COM_DIR before any driver call, so the driver looks for ports only there. AddBox starts
 * each box in that directory, and Describe joins the boxes' counters with the host's faults for
 * failure messages. OpenDescriptors scans /proc/self/fd to tell whether the driver holds a box's
 * pseudo-terminal open.
 */
#include "box_rig.h"

#include <dirent.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <stdexcept>

namespace grl40test {

// comDir_ is read from comFolder_, which works because comFolder_ is declared before comDir_ and
// so is built first.
BoxRig::BoxRig(uint16_t inputCount, uint16_t outputCount)
    : comDir_(comFolder_.Path().string()),
      host_({.inputs = inputCount, .outputs = outputCount, .words = 0}) {
    setenv("TERVOLAN_COM_DIR", comDir_.c_str(), 1);
    setenv("TERVOLAN_MESSAGE_ANSWER", "no", 1);
    framework::LibraryLoaded(nullptr);  // a freshly loaded library
}

BoxRig::~BoxRig() { boxes_.clear(); }

int32_t BoxRig::TimedCall(uint32_t command, uint32_t* elapsedMs) {
    const auto t0 = std::chrono::steady_clock::now();
    const int32_t result = Call(command);
    *elapsedMs = static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - t0)
            .count());
    return result;
}

uint16_t BoxRig::InputWord() const {
    uint16_t word = 0;
    // Bit i follows input i; for example, inputs 0 and 15 on give 0x8001.
    for (uint32_t i = 0; i < 16; ++i) {
        if (Input(i)) word = static_cast<uint16_t>(word | (1u << i));
    }
    return word;
}

uint64_t BoxRig::Faults() {
    host_.Clean();
    return host_.Faults().Total();
}

grl40sim::BoxSimulator& BoxRig::AddBox(int port, grl40sim::ReplyMode mode, uint16_t inputs) {
    grl40sim::SimConfig config;
    config.comDir = comDir_;
    config.portNumber = port;
    config.mode = mode;
    config.inputs = inputs;
    auto box = std::make_unique<grl40sim::BoxSimulator>(config);
    std::string error;
    // A box that cannot start throws, so the test stops at once instead of probing ports that do
    // not exist.
    if (!box->Start(&error)) throw std::runtime_error("simulator: " + error);
    // Adding a box on a port that already has one replaces it and destroys the earlier box.
    auto& placed = boxes_[port];
    placed = std::move(box);
    return *placed;
}

std::string BoxRig::Describe() {
    std::string text;
    for (const auto& [port, box] : boxes_) {
        const grl40sim::SimCounters c = box->Counters();
        text += "COM" + std::to_string(port) + ": requests " + std::to_string(c.requests) +
                ", replies " + std::to_string(c.replies) + ", bytes sent " +
                std::to_string(c.bytesSent) + ", stale bytes " + std::to_string(c.staleBytes) +
                ", bad frames " + std::to_string(c.badFrames) + ", last outputs " +
                std::to_string(c.lastOutputs) + "\n";
    }
    return text + host_.DescribeFaults();
}

int OpenDescriptors(const std::string& path) {
    // An empty path matches nothing, so 0 is returned without scanning.
    if (path.empty()) return 0;
    int count = 0;
    DIR* dir = opendir("/proc/self/fd");
    // -1 tells the caller that /proc/self/fd could not be read.
    if (dir == nullptr) return -1;
    while (dirent* entry = readdir(dir)) {
        char target[512];
        const std::string link = std::string("/proc/self/fd/") + entry->d_name;
        // readlink writes no terminating NUL, so one byte is kept free for it; entries that are
        // not links give n <= 0 and are skipped.
        const ssize_t n = readlink(link.c_str(), target, sizeof target - 1);
        if (n <= 0) continue;
        target[n] = '\0';
        if (path == target) ++count;
    }
    closedir(dir);
    return count;
}

bool DriverHoldsPort(const grl40sim::BoxSimulator& box) {
    // More than 1, because the simulator keeps one descriptor open on its own side.
    return OpenDescriptors(box.SlavePath()) > 1;
}

}  // namespace grl40test
