/*
 * Turns parsed RunOptions into a run. It prepares the configuration script, optionally builds a
 * simulated card bus, and picks a plug-in for decoding. It then sets automatic answers and fills
 * HostConfig. A RunPlan is built, along with a RunDecoder whose variable uses choose the words and
 * bits that the views show. Finally it loads the driver library and runs the Runner with either
 * the JSON-lines view or the terminal view. It returns 105 for a bad argument, 3 for a library
 * that did not load, 2 when the run had faults, 1 when it failed otherwise, and 0 on success.
 */
#include "run_command.h"

#include <filesystem>
#include <iostream>
#include <memory>
#include <stdexcept>

#include "help_text.h"
#include "platform/console.h"
#include "platform/message_auto_answer.h"
#include "refhost/host.h"
#include "refhost/json_lines_view.h"
#include "refhost/run_decoder.h"
#include "refhost/runner.h"
#include "refhost/terminal_view.h"
#include "svpc/card_options.h"

namespace hostcli {
namespace {

constexpr int kBadArgument = 105;  // as CLI11 reports an invalid value

// Falls back to the path as given when std::filesystem::absolute fails.
std::string FullPath(const std::string& path) {
    std::error_code error;
    const std::filesystem::path full = std::filesystem::absolute(path, error);
    return error ? path : full.string();
}

// The plug-in asked for, or the one named by the library's file name.
bool ChoosePlugin(const RunOptions& o, const refhost::DriverPlugin** plugin) {
    // With no --plugin, the match by library name may be null and still counts as success. "none"
    // asks for no plug-in on purpose. Any other name must be known, or the choice fails.
    if (o.plugin.empty()) {
        *plugin = refhost::PluginForLibrary(o.driver);
        return true;
    }
    if (o.plugin == "none") {
        *plugin = nullptr;
        return true;
    }
    *plugin = refhost::FindPlugin(o.plugin);
    return *plugin != nullptr;
}

// The chosen words and bits, or what the uses' settings take.
bool ChooseShown(const RunOptions& o, const refhost::RunDecoder& decoder,
                 refhost::ViewSetup* setup) {
    std::string error;
    refhost::NumberRanges usedWords;
    refhost::BitSelection usedBits;
    // Gathers the ranges that the uses' settings read or write, split into input bits, output bits
    // and words.
    for (const refhost::VariableUse& use : decoder.VariablesUsed()) {
        switch (use.kind) {
            case refhost::VariableKind::Input:
                usedBits.inputs.Add(use.first, use.count);
                break;
            case refhost::VariableKind::Output:
                usedBits.outputs.Add(use.first, use.count);
                break;
            case refhost::VariableKind::Word:
                usedWords.Add(use.first, use.count);
                break;
        }
    }
    const bool known = decoder.Plugin() != nullptr;
    if (!o.showWords.empty()) {
        if (!refhost::NumberRanges::Parse(o.showWords, &setup->words, &error)) {
            std::cerr << "tervolan-host: --show-words: " << error << "\n";
            return false;
        }
    } else if (known) {
        setup->words = usedWords;
    } else {
        // With no plug-in to tell what is used, eight words starting at 0 are shown.
        setup->words.Add(0, 8);
    }
    if (!o.showBits.empty()) {
        refhost::BitSelection bits;
        if (!refhost::BitSelection::Parse(o.showBits, &bits, &error)) {
            std::cerr << "tervolan-host: --show-bits: " << error << "\n";
            return false;
        }
        setup->inputs = bits.inputs;
        setup->outputs = bits.outputs;
    } else if (known) {
        setup->inputs = usedBits.inputs;
        setup->outputs = usedBits.outputs;
    } else {
        // The count 2^32 covers every 32-bit bit number and is written as uint64 because it does
        // not fit in uint32.
        setup->inputs.Add(0, uint64_t{UINT32_MAX} + 1);
        setup->outputs.Add(0, uint64_t{UINT32_MAX} + 1);
    }
    return true;
}

refhost::RunPlan PlanOf(const RunOptions& o) {
    refhost::RunPlan plan;
    // The list is emptied first so it holds exactly the uses asked for; e.g. instance 3 with uses
    // 2 gives 3 and 4.
    plan.instances.clear();
    for (uint32_t k = 0; k < o.uses; ++k) plan.instances.push_back(o.instance + k);
    plan.load = o.load;
    plan.configure = o.configure.configure;
    plan.save = o.save;
    plan.start = !o.noStart;
    plan.cycles = o.cyclesGiven ? o.cycles : 0;
    plan.durationMs = o.durationGiven ? o.durationMs : 0;
    // The run goes on until stopped only when neither a cycle count nor a duration was given.
    plan.untilStopped = !o.cyclesGiven && !o.durationGiven;
    plan.periodMs = o.periodMs;
    plan.clearOutputs = o.clearOutputs;
    refhost::ParseOutputPattern(o.pattern, &plan.pattern);
    // The plan keeps its own default word counter unless the option was given.
    if (o.wordCounterGiven) plan.wordCounter = o.wordCounter;
    plan.stopRequested = [] { return platform::StopRequested(); };
    return plan;
}

}  // namespace

int RunHost(RunOptions o) {
    if (!PrepareConfigure(o.configure)) return kBadArgument;
    // HostService codes 0 to 3 reach the simulated cards, else plain memory.
    std::unique_ptr<svpc::IoSpaceBus> cardBus;
    if (!o.cards.empty() || !o.cardScenario.empty()) {
        std::string error;
        cardBus = svpc::BuildCardBus(o.cards, o.cardScenario, &error);
        if (!cardBus) {
            std::cerr << "tervolan-host: " << error << "\n";
            return kBadArgument;
        }
    }
    const refhost::DriverPlugin* plugin = nullptr;
    if (!ChoosePlugin(o, &plugin)) {
        std::cerr << "tervolan-host: --plugin " << o.plugin
                  << ": no such plug-in (known: " << PluginNames() << ")\n";
        return kBadArgument;
    }

    if (!o.answer.empty()) {
        // Any answer other than "yes" is answered as No.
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
    config.parameterFile = FullPath(o.params);

    const refhost::RunPlan plan = PlanOf(o);
    // The decoder is built before the library is loaded, from the same parameter file path and
    // load flag that the run uses.
    refhost::RunDecoder decoder(plugin, config.parameterFile, o.load);
    for (uint32_t instance : plan.instances) decoder.AddUse(instance);
    refhost::ViewSetup setup;
    setup.decoder = &decoder;
    setup.columns = [] { return platform::TerminalColumns(); };
    if (!ChooseShown(o, decoder, &setup)) return kBadArgument;

    // A relative path names a file of the current folder, not one that the
    // system's library search would find.
    refhost::DriverLibrary driver;
    // The load result is kept, and the failure is reported through the chosen view before
    // returning 3.
    const bool loaded = driver.Load(FullPath(o.driver));
    try {
        refhost::Host host(driver, config, cardBus.get());
        refhost::JsonLinesView json(std::cout, host, setup);
        refhost::TerminalView terminal(std::cout, std::cerr, host, setup,
                                       !o.live ? refhost::TerminalView::CycleLines::None
                                               : (platform::OutputIsAnsiTerminal()
                                                      ? refhost::TerminalView::CycleLines::Redraw
                                                      : refhost::TerminalView::CycleLines::Plain));
        if (o.json) {
            json.OnLoad(o.driver, loaded, driver.Error());
            // In JSON mode the error also goes to stderr, because stdout carries the JSON lines.
            if (!loaded) std::cerr << "tervolan-host: " << driver.Error() << "\n";
        } else {
            terminal.OnLoad(o.driver, loaded, driver.Error());
        }
        if (!loaded) return 3;
        for (const std::string& warning : decoder.SharedPorts()) {
            // The terminal view gets every shared-port warning; the JSON view gets them too when
            // --json is set.
            if (o.json) json.OnWarning(warning);
            terminal.OnWarning(warning);
        }
        // Stop requests are caught only around the Runner's run, and StopFinished follows it.
        platform::CatchStopRequests();
        refhost::RunObserver* view = o.json ? static_cast<refhost::RunObserver*>(&json) : &terminal;
        const refhost::RunSummary summary = refhost::Runner(host, plan, view).Run();
        platform::StopFinished();
        if (summary.ok) return 0;
        return summary.faults != 0 ? 2 : 1;
    } catch (const std::invalid_argument& error) {
        std::cerr << "tervolan-host: " << error.what() << "\n";
        return kBadArgument;
    }
}

}  // namespace hostcli
