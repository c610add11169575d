/*
 * Builds the CLI11 command line for a run and fills a RunOptions from it. A RunOptionSet declares
 * every option against the caller's RunOptions, so parsing writes each value straight into that
 * struct. Only after parsing can Finish record which of --cycles, --duration and --word-counter
 * were given at all, because their zero defaults cannot tell a missing option from an explicit 0.
 * ParseRunOptions does construct, parse and Finish in that order. It returns -1 when the run may
 * go on, or else the status CLI11 chose.
 */
#include "run_options.h"

#include <CLI/CLI.hpp>

#include "help_text.h"
#include "svpc/card_options.h"

namespace hostcli {
namespace {

// Every option of a run, declared on app and written into options.
class RunOptionSet {
public:
    RunOptionSet(CLI::App& app, RunOptions& options);
    // Copies what CLI11 knows only after parsing (which options were given).
    void Finish();

private:
    RunOptions& options_;
    // These pointers are kept from add_option so that Finish can ask count() of them. The options
    // they point to belong to app, so they are only valid while the CLI::App this set was built on
    // exists.
    CLI::Option* cycles_;
    CLI::Option* duration_;
    CLI::Option* wordCounter_;
    // This is only the target that add_option needs. Each --card value is pushed into
    // options.cards by the each callback, and that vector is where the cards are read from.
    std::string cardText_;
};

RunOptionSet::RunOptionSet(CLI::App& app, RunOptions& o) : options_(o) {
    app.add_option("--driver", o.driver,
                   "driver library (.dio on Windows, .so natively); a relative path is taken "
                   "from the current folder")
        ->required();
    // When this option is not given, plugin stays empty, which RunOptions takes as choosing the
    // plug-in from the library's file name.
    app.add_option("--plugin", o.plugin,
                   "read results and status words as this driver's (" + PluginNames() +
                       ", or none); default: from the library's file name");
    app.add_option("--instance", o.instance, "instance number of the (first) use")
        ->capture_default_str();
    app.add_option("--params", o.params, "project parameter file")->capture_default_str();
    app.add_flag("--load", o.load, "create with CreateAndLoad instead of CreateDefault");
    AddConfigureOptions(app, o.configure);
    app.add_flag("--save", o.save, "send SaveParameters after creating (and configuring)");
    // cycles defaults to 0, but an explicit 0 means no cycles, while no --cycles and no --duration
    // means cycling until a signal. Only the count() taken in Finish can tell these apart.
    cycles_ = app.add_option("--cycles", o.cycles,
                             "cycles to run (0: none); without --cycles and --duration the "
                             "host cycles until Ctrl-C or SIGTERM");
    duration_ = app.add_option("--duration", o.durationMs, "run cycles for this many milliseconds");
    app.add_option("--period", o.periodMs, "cycle period in milliseconds (0: back to back)")
        ->capture_default_str();
    // Table sizes are limited to 0..65535 during parsing. A value such as 70000 makes parse throw,
    // and ParseRunOptions turns that into CLI11's exit status.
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
    // No default is captured here. The field starts at VariableCounts::kOutputsAfterInputs, which
    // the help text describes in words instead of printing.
    app.add_option("--output-base", o.outputBase,
                   "host bit index of output 0 (default: right after the inputs)");
    app.add_option("--online", o.online, "the context's online value (0: no range checks)")
        ->capture_default_str();
    app.add_option("--pattern", o.pattern, "output pattern while cycling")
        ->check(CLI::IsMember({"none", "walk", "count"}))
        ->capture_default_str();
    wordCounter_ = app.add_option("--word-counter", o.wordCounter,
                                  "word that the host sets to the cycle number each cycle");
    app.add_option("--show-words", o.showWords,
                   "words shown, e.g. 18-19,100-109, all or none (default: the words the "
                   "uses' settings take, else 0-7)");
    app.add_option("--show-bits", o.showBits,
                   "bits shown: I for inputs, O for outputs, e.g. I0-31,O0-15, or none "
                   "(default: the bits the uses' settings take, else all)");
    app.add_flag("--json", o.json, "one JSON object per line (commands, cycles, end)");
    app.add_flag("--live", o.live, "show every cycle (redrawn in place on a terminal)");
    app.add_flag("--clear-outputs", o.clearOutputs,
                 "send ClearOutputs after the last cycle (always sent after a stop request)");
    app.add_flag("--no-start", o.noStart,
                 "no Start, cycles nor Stop: create, configure, save, close");
    app.add_option("--answer", o.answer, "answer the driver's message boxes automatically")
        ->check(CLI::IsMember({"yes", "no"}));
    // At least one use is required. Instances count up from --instance, so --instance 5 --uses 3
    // runs instances 5, 6 and 7.
    app.add_option("--uses", o.uses, "uses of the driver at once: instances N .. N+uses-1")
        ->check(CLI::Range(1u, 1000u))
        ->capture_default_str();
    // Each --card collected by a callback: a vector<string> option makes GCC 12
    // report a false null dereference in the Windows build.
    app.add_option("--card", cardText_, "a simulated SV-PC card, svpc@BASE (repeatable)")
        ->each([&o](const std::string& card) { o.cards.push_back(card); })
        ->take_all();
    // The file must exist at parse time, so a missing scenario ends the run with CLI11's error
    // status before any driver is loaded.
    app.add_option("--card-scenario", o.cardScenario, "scenario file of the simulated cards")
        ->check(CLI::ExistingFile);
}

void RunOptionSet::Finish() {
    // count() is how many times the option appeared on the command line; 0 means the field still
    // holds its default.
    options_.cyclesGiven = cycles_->count() != 0;
    options_.durationGiven = duration_->count() != 0;
    options_.wordCounterGiven = wordCounter_->count() != 0;
}

}  // namespace

// Callers should act on options only when -1 comes back, because Finish has run only in that case.
int ParseRunOptions(int argc, char** argv, RunOptions& options) {
    CLI::App app{
        "Reference host: loads a driver library and runs its uses through a PLC run.\n"
        "  tervolan-host check --help: checks a parameter file instead",
        "tervolan-host"};
    RunOptionSet optionSet(app, options);
    // The footer puts the environment, exit-status, card and configure help below the option list
    // that --help prints.
    app.footer(EnvironmentHelp() + "\n" + ExitStatusHelp() + "\n" + svpc::CardOptionsHelp() +
               ConfigureHelp());
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& error) {
        // app.exit prints the help or the error message and returns its status code, which is
        // passed on as the program's exit status.
        return app.exit(error);
    }
    optionSet.Finish();
    // -1 is the value that tells the caller to carry on with the run.
    return -1;
}

}  // namespace hostcli
