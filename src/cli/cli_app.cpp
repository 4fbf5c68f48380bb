/*
 * Builds one run of the command line and maps every outcome to an exit status. runCli fills a
 * CliContext with the streams, the default ports folder and option defaults, then registers the
 * global options and each subcommand with CLI11. Each subcommand's callback only stores its work
 * in a CommandAction, so nothing runs until parsing has fully succeeded. After the parse the
 * chosen command is named, --ports-dir is checked, and the action runs. A lost trace line, lost
 * output or a CliError or bad_alloc then becomes a warning or the status. openTrace and openLog
 * are CliContext members that open their file at most once, and only when a path was given.
 */
#include "cli/cli_app.h"

#include <new>

#include "cli/cli_context.h"
#include "cli/exit_code.h"
#include "cli/help_texts.h"
#include "cli/interrupts.h"
#include "common/version.h"
#include "link/port_names.h"

#include "cli/name_option.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>

namespace nv::cli {

namespace {

// Used as the footer of the top-level help and, through the loop after the subcommands are added,
// of every subcommand's help too.
constexpr const char* kExitCodes =
    "Exit codes: 0 done; 1 differences found, or the unit refused or did not keep the data; "
    "2 bad input (options, files, port names), nothing touched; 3 port or link failure; "
    "129 SIGHUP, 130 Ctrl+C, 143 SIGTERM: stopped, no unit left erased (man nv820: SIGNALS); "
    "141 an output was closed, stopped the same way.";

} // namespace

// Returns early when no --trace was given or the trace is already open, so repeated calls keep one
// trace with one header line.
void CliContext::openTrace() {
    if (tracePath.empty() || trace) return;
    trace = std::make_unique<WireTrace>(tracePath);
    trace->note("", std::string("nv820 ") + kVersion + ": " + commandLine);
}

// The same guard as openTrace: no path means no log, and a second call keeps the file already
// open.
void CliContext::openLog() {
    if (!logPath.empty() && !log) log = openAppendFile(logPath);
}

int runCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, bool terminal) {
    // Aggregate initialisation in CliContext's member order: out, err, terminal, portsFolder,
    // attempts 31, then empty or null for the rest, with noRecords false; reordering the struct's
    // members breaks this line.
    CliContext context{out, err, terminal, defaultPortsFolder(), 31, {}, {}, nullptr, {}, nullptr, {}, {}, false, nullptr};
    CommandAction action;
    // For example, args {"write","-p","COM3"} give "nv820 write -p COM3"; with no args the next
    // line still leaves "nv820" for the trace header.
    for (const std::string& a : args) context.commandLine += (context.commandLine.empty() ? "nv820 " : " ") + a;
    if (args.empty()) context.commandLine = "nv820";
    std::string portsDir;

    CLI::App app{"nv820: configure and program NV820 Zeda units from the command line", "nv820"};
    app.footer(kExitCodes);
    // Exactly one subcommand must be given; fallthrough lets the global options such as --trace
    // also follow the subcommand's name.
    app.require_subcommand(1);
    app.fallthrough();
    app.set_version_flag("--version", std::string("nv820 ") + kVersion);
    app.add_option("--trace", context.tracePath,
                   "Append every byte on the wire, with its time and direction, to FILE (a plain file; never truncated)")->check(nonEmptyName())
        ->option_text("FILE");
    app.add_option("--attempts", context.attempts,
                   "Handshakes (50 ms apart) before a unit counts as not answering (default 31, as the window's Link)")
        ->check(CLI::Range(1, 10000))
        ->option_text("N");
    app.add_option("--records", context.recordsWhere,
                   "Where each unit's record goes: an SQLite FILE, or postgresql://user@host/db for a line's server "
                   "(default NV820_RECORDS, else ~/.local/share/nv820-zeda/records.sqlite)")
        ->option_text("WHERE")
        ->check(nonEmptyName());
    app.add_flag("--no-records", context.noRecords, "Keep no record of the units");
    CLI::Option* portsDirOption = help::addPortsDirOption(app, portsDir);

    addPortsCommand(app, context, action);
    addIdentifyCommand(app, context, action);
    addReadCommand(app, context, action);
    addWriteCommand(app, context, action);
    addVerifyCommand(app, context, action);
    addDiffCommand(app, context, action);
    addShowCommand(app, context, action);
    addSheetCommand(app, context, action);
    addCsvCommands(app, context, action);
    addProgramImageCommand(app, context, action);
    addResetCommand(app, context, action);
    addRecordsCommand(app, context, action);
    for (CLI::App* sub : app.get_subcommands([](CLI::App*) { return true; })) sub->footer(kExitCodes);

    // CLI11 takes the arguments last first.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    try {
        app.parse(reversed);
    } catch (const CLI::ParseError& e) {
        // --help and --version arrive as a ParseError whose code is Success; app.exit prints the
        // text and the run counts as done.
        if (e.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) {
            app.exit(e, out, err);
            return exitStatus(ExitCode::Done);
        }
        // Any other parse error is bad input and returns before any action runs, so nothing was
        // touched.
        err << "nv820: " << e.what() << "\n";
        err << "Run nv820 --help, or nv820 <command> --help, for what each command takes.\n";
        return exitStatus(ExitCode::BadInput);
    }

    // Only the chosen subcommand is parsed, so the loop leaves its name in context.command for the
    // records.
    for (CLI::App* sub : app.get_subcommands()) context.command = sub->get_name();
    // count() is above zero only when the user gave --ports-dir; otherwise the default from
    // defaultPortsFolder stays.
    const bool portsDirGiven = portsDirOption != nullptr && portsDirOption->count() > 0;
    try {
        if (portsDirGiven) {
            std::error_code ec;
            // Checked before the action runs, so a wrong folder fails as bad input before any port
            // is opened.
            if (!std::filesystem::is_directory(portsDir, ec))
                throw CliError(ExitCode::BadInput, "--ports-dir " + portsDir + ": not a folder; nothing was touched");
            context.portsFolder = portsDir;
        }
        // An empty action means no callback stored one; that is treated as bad input rather than
        // success.
        int status = action ? action() : exitStatus(ExitCode::BadInput);
        // As for the log: a trace that lost lines is no record to rely on.
        if (context.trace && context.trace->incomplete())
            err << "nv820: warning: the trace could not be written in full (" << context.tracePath << ")\n";
        // What was printed did not arrive (a reader that went away): the
        // status says so, as a program ended by SIGPIPE would.
        out.flush();
        if (out.bad()) noteOutputLost("standard output");
        if (err.bad()) noteOutputLost("error output");
        // Only a status below 128 is replaced, so a status already set by an interrupt signal is
        // kept.
        if (interruptSignal() == kOutputLost && status < 128) status = interruptExitStatus();
        return status;
    } catch (const CliError& e) {
        err << "nv820: " << e.what() << "\n";
        return exitStatus(e.code());
    } catch (const std::bad_alloc&) {
        err << "nv820: not enough memory for this input; nothing was written\n";
        return exitStatus(ExitCode::BadInput);
    }
}

} // namespace nv::cli
