// tervolan-linemon: the line monitor. Relays between a driver and its device
// (the driver opens COMn, which the monitor serves as a pseudo-terminal linked
// as <com-dir>/com<n>; the device is a real port or a simulator's link), or
// listens on a port that hears the line (an RS-485 adapter beside the
// master). Every frame is printed with the time it was read, in hex and
// decoded, with its CRC, the silence before it and the response time; the
// statistics per slave and function come on request and at the end.
#include <signal.h>
#include <unistd.h>

#include <CLI/CLI.hpp>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <string>
#include <thread>

#include "event_printer.h"
#include "line_device.h"
#include "line_tap.h"
#include "monitor_run.h"
#include "pty_com_link.h"

namespace {

// Its fields are set from the signal handlers and the command thread, and read by RunMonitor.
linemon::MonitorControl control;

// The handlers only set flags; the monitor's loop acts on them.
void OnStopSignal(int) { control.stop = true; }
void OnStatisticsSignal(int) { control.statisticsWanted = true; }

const char* const kFooter = R"(Modes:
  relay   the driver opens COM<port>, which the monitor links in --com-dir to a
          pseudo-terminal of its own, and every byte is passed on to --device and
          back at once. Give the device's own link or port, never the link the
          monitor makes (a simulator serves another directory or port number).
  listen  reads --device only, never writes: a second port that hears the line
          (an RS-485 adapter beside the master). The port a driver holds is refused.

Times are taken when the monitor reads the bytes, from the monotonic clock. On a
real port that is when the adapter hands them over (USB adapters deliver in bursts:
set the FTDI latency timer to 1 ms); on a pseudo-terminal it is when the program
handed them over, a whole frame at once, with no line time. A frame ends after a
silence of 3.5 characters at --baud (1.75 ms above 19200 baud) or when the other
side starts; frames that ran together are cut where their length and CRC say.

Commands on standard input, one a line:
  stats (or an empty line)   print the statistics now
  quit                       end the run as Ctrl-C does
Signals: SIGINT and SIGTERM end the run (statistics printed), SIGUSR1 prints them.

Environment:
  TERVOLAN_COM_DIR   default of --com-dir; COMn as a --device means
                     $TERVOLAN_COM_DIR/com<n>, or /dev/ttyS<n-1> when it is unset.

Exit status: 0 at the end of the run, 1 when the line could not be opened or
closed under the monitor, 2 for wrong arguments.)";

// Options as typed, in the user's units; main converts them into MonitorOptions after parsing.
struct LineOptions {
    std::string device;
    std::string parity = "N";
    std::string protocol = "modbus";
    // 0 stands for the protocol's default, chosen after parsing.
    int replyTimeoutMs = 0;
    // Seconds, which may be fractional; 0 means only on request and at the end.
    double statisticsEverySeconds = 0;
    int durationMs = 0;
    bool statisticsOnly = false;
};

// Both subcommands bind to the same LineOptions and MonitorOptions, which works because exactly
// one subcommand is required.
void AddCommonOptions(CLI::App* mode, LineOptions& line, linemon::MonitorOptions& options) {
    mode->add_option("--device", line.device,
                     "the device's port: a path, or COMn named as the drivers name it")
        ->required();
    mode->add_option("--baud", options.format.baud, "line speed (default 9600)");
    mode->add_option("--parity", line.parity, "N, E or O (default N)");
    mode->add_option("--data-bits", options.format.dataBits, "7 or 8 (default 8)")
        ->check(CLI::Range(7, 8));
    mode->add_option("--stop-bits", options.format.stopBits, "1 or 2 (default 1)")
        ->check(CLI::Range(1, 2));
    mode->add_option("--protocol", line.protocol, "modbus (default) or grl40");
    mode->add_option("--reply-timeout", line.replyTimeoutMs,
                     "ms after a request without a reply before it counts as unanswered "
                     "(default 1000 for modbus, 500 for grl40)");
    mode->add_flag("--json", options.json, "one JSON object per line");
    mode->add_flag("--stats-only", line.statisticsOnly, "print no frames, only the statistics");
    mode->add_option("--stats-every", line.statisticsEverySeconds,
                     "print the statistics every so many seconds (0: on request and at the end)");
    mode->add_option("--duration", line.durationMs, "end after so many ms (0: at Ctrl-C)");
}

// Both name the same directory entry (the link may not exist yet).
bool SamePlace(const std::string& a, const std::string& b) {
    // Only the directory goes through realpath, because the last entry, the link, may not exist
    // yet; a path without a slash is taken in the current directory.
    auto place = [](const std::string& path) {
        const size_t slash = path.rfind('/');
        const std::string dir = slash == std::string::npos ? "." : path.substr(0, slash + 1);
        // realpath allocates the result when given nullptr; when the directory cannot be resolved,
        // its text is used as given.
        char* real = realpath(dir.c_str(), nullptr);
        std::string out = real != nullptr ? real : dir;
        std::free(real);
        // Example: "/dev/../dev/ttyS0" resolves its directory to "/dev" and becomes "/dev/ttyS0".
        return out + "/" + (slash == std::string::npos ? path : path.substr(slash + 1));
    };
    return place(a) == place(b);
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Line monitor for Modbus RTU and GRL40 serial lines"};
    app.footer(kFooter);
    app.require_subcommand(1);
    linemon::MonitorOptions options;
    LineOptions line;
    // Left empty when the variable is unset, and then relay requires --com-dir.
    std::string comDir = std::getenv("TERVOLAN_COM_DIR") != nullptr
                             ? std::getenv("TERVOLAN_COM_DIR")
                             : std::string();
    int port = 0;
    CLI::App* relay = app.add_subcommand("relay", "pass bytes between a driver and its device");
    relay->add_option("--com-dir", comDir,
                      "directory of the com<n> link the driver opens (default $TERVOLAN_COM_DIR)");
    relay->add_option("--port", port, "n of the com<n> link the driver opens")
        ->required()
        ->check(CLI::Range(1, 255));
    AddCommonOptions(relay, line, options);
    CLI::App* listen = app.add_subcommand("listen", "only listen on a port that hears the line");
    AddCommonOptions(listen, line, options);
    // On a parse error, or on --help, this returns from main with CLI11's exit code.
    CLI11_PARSE(app, argc, argv);

    // Parity must be a single character; the parsers fill in options only when the text is valid.
    if (line.parity.size() != 1 ||
        !linecodec::ParseParity(line.parity[0], &options.format.parity) ||
        !linemon::ParseProtocol(line.protocol, &options.protocol)) {
        std::fprintf(stderr,
                     "tervolan-linemon: --parity is N, E or O; --protocol modbus or grl40\n");
        return 2;
    }
    // True only when the relay subcommand was given; otherwise the mode is listen.
    const bool relaying = relay->parsed();
    if (relaying && comDir.empty()) {
        std::fprintf(stderr, "tervolan-linemon: give --com-dir or set TERVOLAN_COM_DIR\n");
        return 2;
    }
    // Example: --protocol grl40 without --reply-timeout gives 500 ms, that is 500000 µs.
    options.replyTimeoutUs =
        int64_t{line.replyTimeoutMs > 0
                    ? line.replyTimeoutMs
                    : (options.protocol == linemon::Protocol::Grl40 ? 500 : 1000)} *
        1000;
    options.framesShown = !line.statisticsOnly;
    // Example: --stats-every 2.5 gives 2500000 µs; any fraction of a microsecond is dropped.
    options.statisticsEveryUs = static_cast<int64_t>(line.statisticsEverySeconds * 1e6);
    options.durationUs = int64_t{line.durationMs} * 1000;

    const std::string devicePath = linemon::DevicePathOf(line.device);
    ptycom::PtyComLink driverSide;
    std::string error;
    // Checked before anything is opened, since relaying the monitor's own link back to itself
    // would loop the bytes.
    if (relaying && SamePlace(ptycom::ComLinkPath(comDir, port), devicePath)) {
        std::fprintf(stderr, "tervolan-linemon: --device is the link the monitor makes (%s)\n",
                     devicePath.c_str());
        return 2;
    }
    // Listen opens the device read-only; either way, the flock makes a port that a driver holds
    // fail here.
    const int device = linemon::OpenLineDevice(devicePath, options.format, !relaying, &error);
    if (device < 0) {
        std::fprintf(stderr, "tervolan-linemon: %s\n", error.c_str());
        return 1;
    }
    // The device is already open at this point, so this failure closes it by hand.
    if (relaying && !driverSide.Open(ptycom::ComLinkPath(comDir, port), &error)) {
        std::fprintf(stderr, "tervolan-linemon: %s\n", error.c_str());
        close(device);
        return 1;
    }

    // Signals before any thread starts, so that every thread inherits them.
    struct sigaction stopAction {};
    stopAction.sa_handler = OnStopSignal;
    sigaction(SIGINT, &stopAction, nullptr);
    sigaction(SIGTERM, &stopAction, nullptr);
    // SIGHUP ends the run too, as when the terminal goes away.
    sigaction(SIGHUP, &stopAction, nullptr);
    struct sigaction statisticsAction {};
    statisticsAction.sa_handler = OnStatisticsSignal;
    sigaction(SIGUSR1, &statisticsAction, nullptr);
    // Ignored so that writing to a closed pipe, such as output piped into a reader that quit,
    // returns an error instead of killing the process.
    signal(SIGPIPE, SIG_IGN);

    // The factory result initialises tap directly; the thread starts only in Start below.
    linemon::LineTap tap = relaying ? linemon::LineTap::Relay(driverSide.Master(), device)
                                    : linemon::LineTap::Listen(device);
    if (!tap.Start(&error)) {
        std::fprintf(stderr, "tervolan-linemon: %s\n", error.c_str());
        close(device);
        return 1;
    }
    linemon::EventPrinter notes(stdout, options.json, 0);
    const std::string format = std::to_string(options.format.baud) + " baud " +
                               std::to_string(options.format.dataBits) + options.format.parity +
                               std::to_string(options.format.stopBits);
    notes.PrintNote("start",
                    relaying ? "relay " + driverSide.LinkPath() + " (" + driverSide.SlavePath() +
                                   ") <-> " + devicePath + ", " + format + ", " + line.protocol
                             : "listening on " + devicePath + ", " + format + ", " + line.protocol);

    // "quit" or "exit" ends the run; an empty line or "stats" asks for the statistics; other lines
    // are ignored. End of input only ends this thread, not the run.
    std::thread commands([] {
        std::string text;
        while (std::getline(std::cin, text)) {
            if (text == "quit" || text == "exit") {
                control.stop = true;
                return;
            }
            if (text.empty() || text == "stats") control.statisticsWanted = true;
        }
    });
    // Detached so that main never has to join a thread blocked in getline.
    commands.detach();  // may stay blocked on standard input until exit

    const linemon::MonitorResult result = linemon::RunMonitor(tap, options, control, stdout);
    // The tap thread is joined before the device is closed, so it never polls a closed descriptor.
    tap.Stop();
    close(device);
    driverSide.Close();  // the link goes (exit below skips destructors)
    std::string end = "end (" + result.endedBy + ")";
    // The chunk test also keeps the mean below from dividing by zero.
    if (relaying && result.relay.chunks > 0) {
        end += "; relay: " + std::to_string(result.relay.chunks) + " reads passed on (" +
               std::to_string(result.relay.bytesToDevice) + " bytes to the device, " +
               std::to_string(result.relay.bytesToMaster) + " to the driver), delay from read to " +
               "write mean " +
               linemon::FormatDuration(result.relay.totalDelayUs /
                                       static_cast<int64_t>(result.relay.chunks)) +
               ", worst " + linemon::FormatDuration(result.relay.worstDelayUs);
    }
    notes.PrintNote("end", end);
    // Any end other than a stop request or the duration running out counts as a failure, giving
    // exit status 1.
    const bool tapFailed = result.endedBy != "stopped" && result.endedBy != "duration";
    // _Exit does not flush stdio, so output still buffered would be lost without this.
    std::fflush(stdout);
    // The command thread may still wait on standard input.
    std::_Exit(tapFailed ? 1 : 0);
}
