// tervolan-scan: which Modbus slaves answer on a port, at which speed and
// parity. A bounded scan: the slave numbers, speeds and parities asked, a
// short time-out each, a progress line.
//   tervolan-scan --port 3 --slaves 1-20 --bauds 9600,19200 --parities N,E
#include <CLI/CLI.hpp>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

#include "line_scan.h"
#include "modbus_frame.h"
#include "modbus_names.h"
#include "platform/console.h"
#include "platform/serial.h"

namespace {

// Shown after the option help; the exit-status paragraph matches main's returns: 2 for arguments
// or port, 1 with no slave found, 0 otherwise.
const char* const kFooter =
    R"(Each probe is a read of one register (function 3, or 4 with --function 4) at
--address, from which a slave answers with the register or an exception: both
count as found. Bytes that make no readable reply are listed as garbled: a device
may be there at another speed or parity. The scan takes at most the time printed
at its start (every probe silent).

Ports: COMn. Natively COMn is $TERVOLAN_COM_DIR/com<n> when that variable is set,
else /dev/ttyS<n-1>; link a USB adapter there (ln -s /dev/ttyUSB0 DIR/com1).

Environment:
  TERVOLAN_COM_DIR   where COMn is looked up natively (see above).

Exit status: 0 when a slave answered, 1 when none did, 2 for wrong arguments or
a port that cannot be opened or set.)";

// Writes a format the usual way: 9600 baud, 8 bits, parity E and 1 stop bit give "9600 8E1".
std::string Format(uint32_t baud, char parity, uint8_t dataBits, uint8_t stopBits) {
    return std::to_string(baud) + " " + std::to_string(dataBits) + parity +
           std::to_string(stopBits);
}

std::string Describe(const linescan::Probe& p) {
    // snprintf cuts a longer exception name so that it fits the 96-byte buffer.
    char text[96];
    switch (p.answer) {
        case linescan::Answer::Normal:
            // The register is shown in hex and decimal, e.g. 0x00FF (255).
            std::snprintf(text, sizeof text, "answers: register = 0x%04X (%u)", p.value, p.value);
            return text;
        case linescan::Answer::Exception:
            std::snprintf(text, sizeof text, "answers with exception %02X %s", p.exceptionCode,
                          linecodec::ModbusExceptionName(p.exceptionCode));
            return text;
        case linescan::Answer::OtherSlave:
            return "a reply from slave " + std::to_string(p.answeredBy) +
                   " (two slaves with one number, or a gateway)";
        case linescan::Answer::Garbled:
            return "garbled: " + linecodec::HexBytes(p.reply.data(), p.reply.size()) +
                   " (a device at another speed or parity?)";
        case linescan::Answer::Silent:
            return "silent";
    }
    return "?";
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Modbus RTU line scan: which slaves answer, at which speed and parity"};
    app.footer(kFooter);
    linescan::ScanPlan plan;
    // The lists are taken as text and parsed after CLI11, because ranges such as 1-20 need
    // ParseNumberList.
    std::string slaves = "1-247";
    std::string bauds = "9600,19200";
    std::string parities = "N,E";
    int dataBits = 8;
    int stopBits = 1;
    int function = 3;
    int address = 0;
    bool json = false;
    bool quiet = false;
    app.add_option("--port", plan.port, "the port COMn to scan")
        ->required()
        ->check(CLI::Range(1, 255));
    app.add_option("--slaves", slaves, "slave numbers, e.g. 1-20,100 (default 1-247)");
    app.add_option("--bauds", bauds, "speeds, e.g. 9600,19200 (default 9600,19200)");
    app.add_option("--parities", parities, "parities among N, E, O (default N,E)");
    app.add_option("--data-bits", dataBits, "7 or 8 (default 8)")->check(CLI::Range(7, 8));
    app.add_option("--stop-bits", stopBits, "1 or 2 (default 1)")->check(CLI::Range(1, 2));
    app.add_option("--function", function, "3 (holding registers, default) or 4 (input registers)")
        ->check(CLI::IsMember({3, 4}));
    app.add_option("--address", address, "register address read (default 0)")
        ->check(CLI::Range(0, 65535));
    // --timeout goes straight into the plan; the other numbers pass through ints and are narrowed
    // only after their range checks.
    app.add_option("--timeout", plan.timeoutMs, "ms to wait for each reply (default 100)")
        ->check(CLI::Range(10, 5000));
    app.add_flag("--json", json, "one JSON object per probe that heard something, then a summary");
    app.add_flag("--quiet", quiet, "no progress line");
    CLI11_PARSE(app, argc, argv);

    std::vector<int> numbers;
    // Slaves are parsed straight into the plan; numbers is used for the speeds, which the plan
    // holds as uint32_t.
    if (!linescan::ParseNumberList(slaves, 1, 247, &plan.slaves)) {
        std::fprintf(stderr, "tervolan-scan: --slaves takes numbers 1 to 247, e.g. 1-20,100\n");
        return 2;
    }
    if (!linescan::ParseNumberList(bauds, 300, 1'000'000, &numbers)) {
        std::fprintf(stderr, "tervolan-scan: --bauds takes speeds, e.g. 9600,19200\n");
        return 2;
    }
    plan.bauds.assign(numbers.begin(), numbers.end());
    plan.parities.clear();
    // One character at a time with commas skipped, so "N,E", "NE" and "N,,E" all give N and E;
    // every other character must pass ParseParity.
    for (const char c : parities) {
        char parity = 0;
        if (c == ',') continue;
        if (!linecodec::ParseParity(c, &parity)) {
            std::fprintf(stderr, "tervolan-scan: --parities takes N, E and O\n");
            return 2;
        }
        plan.parities.push_back(parity);
    }
    // An empty text, or one of only commas, leaves no parity.
    if (plan.parities.empty()) {
        std::fprintf(stderr, "tervolan-scan: --parities takes N, E and O\n");
        return 2;
    }
    plan.dataBits = static_cast<uint8_t>(dataBits);
    plan.stopBits = static_cast<uint8_t>(stopBits);
    plan.function = static_cast<uint8_t>(function);
    plan.address = static_cast<uint16_t>(address);

    // Decides between a progress line rewritten in place and one line per format, both written to
    // stderr.
    const bool terminal = platform::OutputIsAnsiTerminal();
    // Set before the scan, so that a stop ends it through observer.stopRequested and the summary
    // is still printed.
    platform::CatchStopRequests();
    // With --json the header goes to stderr, so stdout carries only JSON lines.
    std::fprintf(json ? stderr : stdout,
                 "scanning COM%d (%s): slaves %s, %zu speed(s), %zu parit%s, %u ms each; "
                 "at most %.1f s\n",
                 plan.port, platform::serial::DevicePath(plan.port).c_str(), slaves.c_str(),
                 plan.bauds.size(), plan.parities.size(), plan.parities.size() == 1 ? "y" : "ies",
                 plan.timeoutMs, static_cast<double>(linescan::WorstCaseMs(plan)) / 1000.0);
    std::fflush(stdout);
    linescan::ScanObserver observer;
    std::string lastFormat;
    observer.before = [&](uint32_t baud, char parity, int slave, size_t done, size_t total) {
        if (quiet) return;
        const std::string format = Format(baud, parity, plan.dataBits, plan.stopBits);
        // \r returns to the start of the line, and the trailing spaces cover what is left of a
        // longer previous line.
        if (terminal) {
            std::fprintf(stderr, "\r%s: slave %3d  (%zu of %zu probes)   ", format.c_str(), slave,
                         done + 1, total);
        } else if (format != lastFormat) {
            std::fprintf(stderr, "%s: slaves %s (probe %zu of %zu)\n", format.c_str(),
                         slaves.c_str(), done + 1, total);
        }
        lastFormat = format;
        std::fflush(stderr);
    };
    observer.after = [&](const linescan::Probe& p) {
        if (p.answer == linescan::Answer::Silent) return;
        // Blanks the progress line with 60 spaces, so the result line does not mix with it.
        if (terminal && !quiet) std::fprintf(stderr, "\r%60s\r", "");
        if (json) {
            // The reply bytes go out as hex, so the line stays valid JSON for garbled replies as
            // well.
            std::printf(
                "{\"event\":\"probe\",\"baud\":%u,\"parity\":\"%c\",\"slave\":%d,\"answer\":\"%s\","
                "\"answered_by\":%d,\"value\":%u,\"exception\":%u,\"reply\":\"%s\","
                "\"response_ms\":%u}\n",
                p.baud, p.parity, p.slave, linescan::AnswerName(p.answer), p.answeredBy, p.value,
                p.exceptionCode, linecodec::HexBytes(p.reply.data(), p.reply.size()).c_str(),
                p.responseMs);
        } else {
            std::printf("%s  slave %3d  %s  (%u ms)\n",
                        Format(p.baud, p.parity, plan.dataBits, plan.stopBits).c_str(), p.slave,
                        Describe(p).c_str(), p.responseMs);
        }
        std::fflush(stdout);
    };
    observer.stopRequested = [] { return platform::StopRequested(); };

    std::vector<linescan::Probe> heard;
    std::string error;
    const bool ran = linescan::RunScan(plan, observer, &heard, &error);
    // Clears the last progress line before the error or the summary.
    if (terminal && !quiet) std::fprintf(stderr, "\r%60s\r", "");
    if (!ran) {
        std::fprintf(stderr, "tervolan-scan: %s\n", error.c_str());
        return 2;
    }
    // Each slave found, with every format it answered at.
    std::vector<std::pair<int, std::string>> found;
    // Only normal and exception answers count as found; garbled and other-slave probes stay in
    // heard alone.
    for (const linescan::Probe& p : heard) {
        if (p.answer != linescan::Answer::Normal && p.answer != linescan::Answer::Exception)
            continue;
        const std::string format = Format(p.baud, p.parity, plan.dataBits, plan.stopBits);
        auto slave = std::find_if(found.begin(), found.end(),
                                  [&](const auto& f) { return f.first == p.slave; });
        if (slave == found.end()) {
            found.emplace_back(p.slave, format);
        } else {
            slave->second += ", " + format;
        }
    }
    // Each slave appears once, so sorting the pairs orders them by slave number alone.
    std::sort(found.begin(), found.end());
    std::string list;
    for (const auto& [slave, formats] : found) {
        list += (list.empty() ? "" : "; ") + std::string("slave ") + std::to_string(slave) +
                " at " + formats;
    }
    // Read again here to tell a stopped scan from a finished one in the summary.
    const bool stopped = platform::StopRequested();
    if (json) {
        std::printf("{\"event\":\"summary\",\"found\":%zu,\"heard\":%zu,\"stopped\":%s}\n",
                    found.size(), heard.size(), stopped ? "true" : "false");
    } else {
        std::printf("%s%zu slave(s) found%s%s\n", stopped ? "stopped; " : "", found.size(),
                    found.empty() ? "" : ": ", list.c_str());
    }
    // Exit 0 when any slave answered normally or with an exception, otherwise 1, even for a
    // stopped scan.
    return found.empty() ? 1 : 0;
}
