// nv820 write: a table file into one or several units at once, each unit's
// contents saved first, every block read back.

#include "cli/backups.h"
#include "cli/cli_context.h"
#include "cli/table_io.h"
#include "cli/unit_runner.h"

#include <CLI/CLI.hpp>

namespace nv::cli {

namespace {
struct WriteOptions {
    std::vector<std::string> ports;
    std::string file;
    bool reset = false;
    bool noBackup = false;
    std::string backupDir;
};
} // namespace

void addWriteCommand(CLI::App& app, CliContext& context, CommandAction& action) {
    auto o = std::make_shared<WriteOptions>();
    CLI::App* sub = app.add_subcommand(
        "write", "Write a table file into the units on the ports (several at once), after saving what each held");
    sub->add_option("--port,-p", o->ports, "A unit's port: COM1..COM16 or a device path; repeat for several units")
        ->required()
        ->take_all()
        ->allow_extra_args(false);
    sub->add_option("file", o->file, "The table file (.tbl) to write")->required();
    sub->add_flag("--reset", o->reset, "Reset each unit after a successful write");
    sub->add_flag("--no-backup", o->noBackup, "Do not read and save the units' contents first");
    sub->add_option("--backup-dir", o->backupDir, "Where the backups go (default ~/.local/share/nv820-zeda/backups)")
        ->option_text("DIR");
    sub->callback([&context, &action, o] {
        action = [&context, o] {
            // Everything that can be refused is refused before a unit is touched.
            const UnitImage table = loadTable(o->file);
            const std::vector<PortTarget> targets = portTargets(o->ports, context.portsFolder);
            const std::filesystem::path backups = o->backupDir.empty() ? defaultBackupFolder() : std::filesystem::path(o->backupDir);
            if (!o->noBackup) {
                prepareBackupFolder(backups);
                context.err << "Backups go to " << backups.string() << "\n";
            }
            const auto results = runOnUnits(context, targets, [&](UnitSession& s, CliUiHooks& hooks, std::string& note) {
                if (Outcome r = s.identifyForWrite(); !r.ok()) return r;
                if (!o->noBackup) {
                    if (Outcome r = s.read(); !r.ok()) {
                        r.detail = "no backup could be read, so nothing was written (--no-backup writes without one). " + r.detail;
                        return r;
                    }
                    const auto path = backupPath(backups, s.target().label, std::chrono::system_clock::now());
                    saveTable(s.image(), path, kPrivateFileMode);
                    note = "backup " + path.string();
                    hooks.board().message(hooks.row(), "backup saved to " + path.string());
                }
                s.image() = table;
                if (Outcome r = s.write(); !r.ok()) return r;
                if (o->reset) return s.reset();
                s.closePort();
                return Outcome{};
            });
            printSummary(context.out, results);
            return exitStatus(overallCode(results));
        };
    });
}

} // namespace nv::cli
