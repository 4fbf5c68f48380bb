// nv820 write: a table file into one or several units at once, each unit's
// contents saved first, every block read back.

#include "cli/backups.h"
#include "cli/cli_context.h"
#include "cli/help_texts.h"
#include "cli/interrupts.h"
#include "cli/json_text.h"
#include "cli/station.h"
#include "cli/table_checks.h"
#include "cli/table_io.h"
#include "cli/unit_records.h"
#include "cli/unit_runner.h"

#include "cli/name_option.h"

#include <CLI/CLI.hpp>

namespace nv::cli {

namespace {
// Kept in a shared_ptr so that the parser's bindings and the stored action both reach the same
// fields after addWriteCommand returns.
struct WriteOptions {
    std::vector<std::string> ports;
    std::string file;
    bool reset = false;
    bool noBackup = false;
    bool repair = false;
    bool station = false;
    bool json = false;
    std::string backupDir;
};

// The table as the unit will take it, refused with every field no window
// would have let through.
UnitImage checkedTable(const std::string& file) {
    UnitImage table = loadTable(file);
    // An empty list lets the table through unchanged; otherwise the CliError names the file and
    // puts each problem on its own indented line, before any port is opened.
    const std::vector<std::string> problems = tableContentProblems(table);
    if (problems.empty()) return table;
    std::string text = file + ": holds values the window does not accept; nothing was written:";
    for (const std::string& p : problems) text += "\n  " + p;
    throw CliError(ExitCode::BadInput, text);
}
} // namespace

void addWriteCommand(CLI::App& app, CliContext& context, CommandAction& action) {
    auto o = std::make_shared<WriteOptions>();
    CLI::App* sub = app.add_subcommand(
        "write", "Write a table file into the units on the ports (several at once), after saving what each held");
    // take_all keeps every -p given, and allow_extra_args(false) makes each -p take one value, so
    // the positional file after it is not read as a port.
    sub->add_option("--port,-p", o->ports, help::kSeveralPorts)
        ->required()
        ->take_all()
        ->allow_extra_args(false);
    sub->add_option("file", o->file, "The table file (.tbl) to write; - for the standard input")->check(nonEmptyName())->required();
    sub->add_flag("--reset", o->reset, "Reset each unit after a successful write");
    sub->add_flag("--no-backup", o->noBackup, "Do not read and save the units' contents first");
    sub->add_flag("--repair", o->repair,
                  "Also write a unit whose model record names another model or does not check out (never an NV800)");
    sub->add_flag("--station", o->station,
                  "Production line: on every port, program each unit that answers, then wait for the next, until Ctrl+C");
    // Bound straight into the shared context; openLog uses it once the table and ports have been
    // accepted.
    sub->add_option("--log", context.logPath, "Append one JSON line per unit programmed to FILE")->check(nonEmptyName())->option_text("FILE");
    sub->add_flag("--json", o->json, "Print the results as one JSON document");
    sub->add_option("--backup-dir", o->backupDir, help::kBackupDir)->check(nonEmptyName())
        ->option_text("DIR");
    sub->callback([&context, &action, o] {
        action = [&context, o] {
            // Everything that can be refused is refused before a unit is touched.
            const UnitImage table = checkedTable(o->file);
            const std::vector<PortTarget> targets = portTargets(o->ports, context.portsFolder);
            const std::filesystem::path backups = o->backupDir.empty() ? defaultBackupFolder() : std::filesystem::path(o->backupDir);
            // The folder is prepared only when backups will be made, so an unusable folder stops
            // the command before a unit is touched.
            if (!o->noBackup) {
                prepareBackupFolder(backups);
                context.err << "Backups go to " << backups.string() << "\n";
            }
            context.openLog();
            // Runs once per unit and captures table, backups and o by reference; those stay alive
            // because runOnUnits and runStation finish inside this action.
            const UnitJob job = [&](UnitSession& s, CliUiHooks& hooks, UnitResult& result) {
                result.tableFile = o->file;
                // With --repair a unit whose model record names another model is accepted; any
                // refusal ends this unit before anything is read.
                if (Outcome r = judgeForProgramming(s, o->repair, true, result.note); !r.ok()) return r;
                if (!o->noBackup) {
                    setUnitState(result.port, "being backed up (nothing written)");
                    Outcome r = s.read();
                    // An erased unit is still written, and its result carries a note that there
                    // was no backup.
                    if (r.kind == DeviceResultKind::NoConfiguration) {
                        // An erased or half-written unit has nothing whole to keep.
                        result.backupNote = "none: the unit held no configuration";
                    } else if (!r.ok()) {
                        // Any other read failure stops this unit, so nothing is written without a
                        // backup unless --no-backup was given.
                        r.detail = "no backup could be read, so nothing was written (--no-backup writes without one). " + r.detail;
                        return r;
                    } else {
                        // The name is built from the port's label and the current time;
                        // Existing::Keep and the private file mode are passed for the saved table.
                        const auto path = backupPath(backups, s.target().label, std::chrono::system_clock::now());
                        saveTable(s.image(), path, kPrivateFileMode, Existing::Keep);
                        result.backup = path.string();
                        setUnitBackup(result.port, result.backup);
                        hooks.board().message(hooks.row(), "backup saved to " + path.string());
                    }
                }
                // This is the last check before erasing: a Ctrl+C during the backup leaves the
                // unit as it was.
                if (interruptRequested()) return stoppedOutcome();
                setUnitState(result.port, "erased and being written: it is finished and read back first", true);
                // Replaces the session image with the table; the unit's old contents survive only
                // in the saved backup.
                s.image() = table;
                if (Outcome r = s.write(); !r.ok()) return r;
                setUnitState(result.port, "written and verified");
                result.model = model::kModelName;
                // Takes the backup path, or else the reason there was none, or else nothing; a
                // note from judgeForProgramming goes first. For example, note "repaired" and
                // backup /b/x.tbl give "repaired; backup /b/x.tbl".
                std::string note = !result.backup.empty()       ? "backup " + result.backup
                                   : !result.backupNote.empty() ? "backup " + result.backupNote
                                                                : std::string();
                if (!result.note.empty()) note = result.note + (note.empty() ? "" : "; " + note);
                result.note = note;
                // A reset runs only after a verified write, and its outcome becomes the unit's
                // result.
                if (o->reset) return s.reset();
                return Outcome{};
            };
            // Station mode loops until interrupted and returns its own status, without the summary
            // or JSON printed below.
            if (o->station) return runStation(context, targets, job);
            const auto results = runOnUnits(context, targets, job);
            // One status for all the ports together, from every unit's outcome.
            const int status = finalStatus(results);
            if (o->json)
                context.out << jsonText(resultsJson("write", status, results)) << "\n";
            else
                printSummary(context.out, results);
            return status;
        };
    });
}

} // namespace nv::cli
