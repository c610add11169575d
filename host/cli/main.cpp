// tervolan-host: loads one driver library and plays the host run-time's part
// for it: creates its uses, runs them through a PLC run and closes them,
// printing each command's result, the cycles and any driver fault.
//
// Exit code: 0 when every command was made and succeeded and no driver fault
// was seen; 1 when a command failed or was refused; 2 when the driver faulted
// (a write outside what it may write, a bit or service call out of range);
// 3 when the driver could not be loaded; CLI11's codes for bad arguments.
#include <CLI/CLI.hpp>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <unistd.h>
#endif

#include "corvane/corvane_requests_view.h"
#include "platform/message_auto_answer.h"
#include "refhost/host.h"
#include "refhost/runner.h"
#include "refhost/views.h"
#include "svpc/card_options.h"

namespace {

struct Options {
    std::string driver;
    uint32_t instance = 1;
    std::string params = "./tervolan-params.ini";
    bool load = false;
    bool configure = false;
    bool save = false;
    uint32_t cycles = 10;
    uint32_t durationMs = 0;
    uint32_t periodMs = 10;
    uint32_t inputs = 64;
    uint32_t outputs = 64;
    uint32_t words = 256;
    uint32_t inputBase = 0;
    uint32_t outputBase = refhost::VariableCounts::kOutputsAfterInputs;
    uint32_t online = 1;
    std::string pattern = "walk";
    uint32_t showWords = 8;
    uint32_t wordCounter = 0;
    bool json = false;
    bool live = false;
    bool clearOutputs = false;
    bool noStart = false;
    std::string answer;
    uint32_t uses = 1;
    std::vector<std::string> cards;
    std::string cardScenario;
};

// Redraw in place only on a terminal that takes ANSI codes.
bool AnsiTerminal() {
#if defined(_WIN32)
    return false;
#else
    return isatty(STDOUT_FILENO) != 0;
#endif
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    CLI::App app{"Reference host: loads a driver library and runs its uses through a PLC run",
                 "tervolan-host"};
    app.add_option("--driver", o.driver, "driver library (.dio on Windows, .so natively)")
        ->required();
    app.add_option("--instance", o.instance, "instance number of the (first) use")
        ->capture_default_str();
    app.add_option("--params", o.params, "project parameter file")->capture_default_str();
    app.add_flag("--load", o.load, "create with CreateAndLoad instead of CreateDefault");
    app.add_flag("--configure", o.configure, "send Configure after creating");
    app.add_flag("--save", o.save, "send SaveParameters after creating (and configuring)");
    CLI::Option* cycles =
        app.add_option("--cycles", o.cycles, "cycles to run (10 when neither this nor --duration)");
    CLI::Option* duration =
        app.add_option("--duration", o.durationMs, "run cycles for this many milliseconds");
    app.add_option("--period", o.periodMs, "cycle period in milliseconds (0: back to back)")
        ->capture_default_str();
    app.add_option("--inputs", o.inputs, "input bits")
        ->check(CLI::Range(0u, 65535u))
        ->capture_default_str();
    app.add_option("--outputs", o.outputs, "output bits")
        ->check(CLI::Range(0u, 65535u))
        ->capture_default_str();
    app.add_option("--words", o.words, "16-bit words")
        ->check(CLI::Range(0u, 65535u))
        ->capture_default_str();
    app.add_option("--input-base", o.inputBase, "host bit index of input 0")->capture_default_str();
    app.add_option("--output-base", o.outputBase,
                   "host bit index of output 0 (default: right after the inputs)");
    app.add_option("--online", o.online, "the context's online value (0: no range checks)")
        ->capture_default_str();
    app.add_option("--pattern", o.pattern, "output pattern while cycling")
        ->check(CLI::IsMember({"none", "walk", "count"}))
        ->capture_default_str();
    CLI::Option* wordCounter = app.add_option(
        "--word-counter", o.wordCounter, "word that the host sets to the cycle number each cycle");
    app.add_option("--show-words", o.showWords, "words shown per cycle")->capture_default_str();
    app.add_flag("--json", o.json, "one JSON object per line (commands, cycles, end)");
    app.add_flag("--live", o.live, "show every cycle (redrawn in place on a terminal)");
    app.add_flag("--clear-outputs", o.clearOutputs, "send ClearOutputs after the last cycle");
    app.add_flag("--no-start", o.noStart,
                 "no Start, cycles nor Stop: create, configure, save, close");
    app.add_option("--answer", o.answer, "answer the driver's message boxes automatically")
        ->check(CLI::IsMember({"yes", "no"}));
    app.add_option("--uses", o.uses, "uses of the driver at once: instances N .. N+uses-1")
        ->check(CLI::Range(1u, 1000u))
        ->capture_default_str();
    // Each --card collected by a callback: a vector<string> option makes GCC 12
    // report a false null dereference in the Windows build.
    std::string cardText;
    app.add_option("--card", cardText, "a simulated SV-PC card, svpc@BASE (repeatable)")
        ->each([&o](const std::string& card) { o.cards.push_back(card); })
        ->take_all();
    app.add_option("--card-scenario", o.cardScenario, "scenario file of the simulated cards")
        ->check(CLI::ExistingFile);
    app.footer(svpc::CardOptionsHelp());
    CLI11_PARSE(app, argc, argv);

    // HostService codes 0 to 3 reach the simulated cards, else plain memory.
    std::unique_ptr<svpc::IoSpaceBus> cardBus;
    if (!o.cards.empty() || !o.cardScenario.empty()) {
        std::string error;
        cardBus = svpc::BuildCardBus(o.cards, o.cardScenario, &error);
        if (!cardBus) {
            std::cerr << "tervolan-host: " << error << "\n";
            return 105;  // as CLI11 reports an invalid value
        }
    }

    if (!o.answer.empty()) {
        platform::AutoAnswerMessages(
            o.answer == "yes" ? platform::MessageAnswer::Yes : platform::MessageAnswer::No, 300);
    }

    refhost::HostConfig config;
    config.variables.inputs = o.inputs;
    config.variables.outputs = o.outputs;
    config.variables.words = o.words;
    config.variables.inputBase = o.inputBase;
    config.variables.outputBase = o.outputBase;
    config.online = o.online;
    // Drivers get the full path, as from a host project: a bare file name
    // would be looked up in the system's INI directory instead.
    std::error_code pathError;
    const std::filesystem::path fullPath = std::filesystem::absolute(o.params, pathError);
    config.parameterFile = pathError ? o.params : fullPath.string();

    refhost::RunPlan plan;
    plan.instances.clear();
    for (uint32_t k = 0; k < o.uses; ++k) plan.instances.push_back(o.instance + k);
    plan.load = o.load;
    plan.configure = o.configure;
    plan.save = o.save;
    plan.start = !o.noStart;
    plan.cycles = (*cycles || !*duration) ? o.cycles : 0;
    plan.durationMs = o.durationMs;
    plan.periodMs = o.periodMs;
    plan.clearOutputs = o.clearOutputs;
    refhost::ParseOutputPattern(o.pattern, &plan.pattern);
    if (*wordCounter) plan.wordCounter = o.wordCounter;

    refhost::DriverLibrary driver;
    const bool loaded = driver.Load(o.driver);
    try {
        refhost::Host host(driver, config, cardBus.get());
        refhost::JsonLinesView json(std::cout, host, o.showWords);
        const refhost::TerminalView::CycleLines cycleLines =
            !o.live ? refhost::TerminalView::CycleLines::None
                    : (AnsiTerminal() ? refhost::TerminalView::CycleLines::Redraw
                                      : refhost::TerminalView::CycleLines::Plain);
        refhost::TerminalView terminal(std::cout, host, o.showWords, cycleLines);
        if (o.json) {
            json.OnLoad(o.driver, loaded, driver.Error());
        } else {
            terminal.OnLoad(o.driver, loaded, driver.Error());
        }
        if (!loaded) return 3;
        refhost::RunObserver* view = o.json ? static_cast<refhost::RunObserver*>(&json) : &terminal;
        // corvane's requests from the parameter file, with their status words.
        std::optional<refhost::corvane_view::RequestsView> corvaneRequests;
        if (!o.json && o.load && refhost::corvane_view::IsCorvane(o.driver)) {
            corvaneRequests.emplace(
                std::cout, host, terminal,
                refhost::corvane_view::LoadRequests(config.parameterFile, plan.instances),
                cycleLines);
            view = &*corvaneRequests;
        }
        const refhost::RunSummary summary = refhost::Runner(host, plan, view).Run();
        if (summary.ok) return 0;
        return summary.faults != 0 ? 2 : 1;
    } catch (const std::invalid_argument& error) {
        std::cerr << "tervolan-host: " << error.what() << "\n";
        return 105;  // as CLI11 reports an invalid value
    }
}
