// nv820 verify: whether the unit holds a table file, field by field.

#include "cli/cli_context.h"
#include "cli/field_diff.h"
#include "cli/table_io.h"
#include "cli/unit_runner.h"

#include <CLI/CLI.hpp>

namespace nv::cli {

namespace {
struct VerifyOptions {
    std::string port;
    std::string file;
};
} // namespace

void addVerifyCommand(CLI::App& app, CliContext& context, CommandAction& action) {
    auto o = std::make_shared<VerifyOptions>();
    CLI::App* sub = app.add_subcommand("verify", "Compare what the unit holds with a table file; exit 1 when they differ");
    sub->add_option("--port,-p", o->port, "The unit's port: COM1..COM16 or a device path")->required();
    sub->add_option("file", o->file, "The table file (.tbl)")->required();
    sub->callback([&context, &action, o] {
        action = [&context, o] {
            const UnitImage table = loadTable(o->file);
            std::vector<std::string> differences;
            const auto results = runOnUnits(context, portTargets({o->port}, context.portsFolder),
                                            [&](UnitSession& s, CliUiHooks&, std::string&) {
                                                Outcome r = s.read();
                                                if (!r.ok()) return r;
                                                // The configuration as the unit stores it: Read
                                                // puts the firmware's own version over its bytes.
                                                s.image().loadConfigFromImage();
                                                differences = fieldDifferences(table, s.image());
                                                return r;
                                            });
            if (!results[0].outcome.ok()) return exitStatus(results[0].outcome.code);
            if (differences.empty()) {
                context.out << results[0].port << " holds " << o->file << "\n";
                return exitStatus(ExitCode::Done);
            }
            context.out << results[0].port << " differs from " << o->file << " (file -> unit):\n";
            for (const std::string& d : differences) context.out << "  " << d << "\n";
            return exitStatus(ExitCode::Refused);
        };
    });
}

} // namespace nv::cli
