#include "cli/cli_app.h"

#include "cli/cli_context.h"
#include "cli/exit_code.h"
#include "common/version.h"
#include "link/port_names.h"

#include <CLI/CLI.hpp>

#include <algorithm>

namespace nv::cli {

namespace {

constexpr const char* kExitCodes =
    "Exit codes: 0 done; 1 differences found, or the unit refused or did not keep the data; "
    "2 bad input (options, files, port names), nothing touched; 3 port or link failure.";

} // namespace

int runCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, bool terminal) {
    CliContext context{out, err, terminal, defaultPortsFolder(), nullptr};
    CommandAction action;
    std::string tracePath;

    CLI::App app{"nv820: configure and program NV820 Zeda units from the command line", "nv820"};
    app.footer(kExitCodes);
    app.require_subcommand(1);
    app.fallthrough();
    app.set_version_flag("--version", std::string("nv820 ") + kVersion);
    app.add_option("--trace", tracePath, "Record every byte on the wire, with its time and direction, in FILE")
        ->option_text("FILE");
    app.add_option("--ports-dir", context.portsFolder,
                   "Where COM1..COM16 resolve (default ~/.config/nv820-zeda/ports, then /dev/ttyS0..15)")
        ->option_text("DIR");

    addPortsCommand(app, context, action);
    addIdentifyCommand(app, context, action);
    addReadCommand(app, context, action);
    addWriteCommand(app, context, action);
    addVerifyCommand(app, context, action);
    addDiffCommand(app, context, action);
    addShowCommand(app, context, action);
    addCsvCommands(app, context, action);
    addProgramImageCommand(app, context, action);
    addResetCommand(app, context, action);
    for (CLI::App* sub : app.get_subcommands([](CLI::App*) { return true; })) sub->footer(kExitCodes);

    // CLI11 takes the arguments last first.
    std::vector<std::string> reversed(args.rbegin(), args.rend());
    try {
        app.parse(reversed);
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) {
            app.exit(e, out, err);
            return exitStatus(ExitCode::Done);
        }
        err << "nv820: " << e.what() << "\n";
        err << "Run nv820 --help, or nv820 <command> --help, for what each command takes.\n";
        return exitStatus(ExitCode::BadInput);
    }

    try {
        if (!tracePath.empty()) context.trace = std::make_unique<WireTrace>(tracePath);
        return action ? action() : exitStatus(ExitCode::BadInput);
    } catch (const CliError& e) {
        err << "nv820: " << e.what() << "\n";
        return exitStatus(e.code());
    }
}

} // namespace nv::cli
