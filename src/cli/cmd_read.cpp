// nv820 read: what the unit holds, as a table file of the window's format.

#include "cli/cli_context.h"
#include "cli/help_texts.h"
#include "cli/json_text.h"
#include "cli/output_files.h"
#include "cli/table_io.h"
#include "cli/unit_records.h"
#include "cli/unit_runner.h"
#include "config/unit_text.h"

#include "cli/name_option.h"

#include <CLI/CLI.hpp>

namespace nv::cli {

namespace {
// The options live in a shared_ptr so that the deferred action below can still read them after
// addReadCommand returns.
struct ReadOptions {
    std::string port;
    std::string output;
    bool force = false;
    bool json = false;
    bool keepPartial = false;
};
} // namespace

void addReadCommand(CLI::App& app, CliContext& context, CommandAction& action) {
    auto o = std::make_shared<ReadOptions>();
    CLI::App* sub = app.add_subcommand("read", "Read what the unit holds into a table file (.tbl)");
    sub->add_option("--port,-p", o->port, help::kOnePort)->required();
    sub->add_option("--output,-o", o->output, "The table file to write; - for the standard output")->check(nonEmptyName())->required()->option_text("FILE");
    sub->add_flag("--force", o->force, "Replace the file if it exists");
    sub->add_flag("--json", o->json, "Print the result as one JSON document");
    sub->add_flag("--keep-partial", o->keepPartial,
                  "Save what was read even from a partly written unit (the exit status is still 1)");
    sub->callback([&context, &action, o] {
        action = [&context, o] {
            // With "-o -" the table goes to the standard output, which --json would also use, so
            // the two are refused together before the port is opened.
            const bool toOutput = o->output == kStandardStream;
            if (toOutput && o->json)
                throw CliError(ExitCode::BadInput, "-o - and --json both want the standard output; give a file name");
            if (!toOutput) checkOutputPath(o->output, o->force);
            const std::vector<PortTarget> targets = portTargets({o->port}, context.portsFolder);
            bool saved = false;
            const auto results = runOnUnits(context, targets, [&](UnitSession& s, CliUiHooks& hooks, UnitResult& result) {
                // With output to the standard stream, tableFile stays empty, so the unit's record
                // names no file.
                if (!toOutput) result.tableFile = o->output;
                if (Outcome r = judgeForReading(s, hooks); !r.ok()) return r;
                Outcome r = s.read();
                if (!r.ok()) return r;
                // An empty model name is how a partly written unit shows here. The table is still
                // read in full before this check.
                const std::string name = modelNameOf(s.image());
                result.model = utf8FromUnitText(name);
                // A table from a unit a write left half done would pass every
                // check of a table file, and program the next unit with it.
                if (name.empty()) {
                    // Even with --keep-partial, r stays the partly-written outcome and not ok, so
                    // the exit status still reports the unit as failed while the table is saved.
                    r = partlyWrittenOutcome();
                    if (!o->keepPartial) {
                        r.detail += "; nothing was saved (--keep-partial saves what was read)";
                        return r;
                    }
                    r.detail += "; what was read is saved (--keep-partial)";
                }
                // saved is set only when a table is actually written, so the JSON "output" field
                // is null after a refusal or a partly written unit without --keep-partial.
                saved = true;
                if (toOutput) {
                    writeTableTo(s.image(), context.out);
                } else {
                    saveTable(s.image(), o->output, kOrdinaryFileMode, o->force ? Existing::Replace : Existing::Keep);
                    hooks.board().message(hooks.row(), "saved " + o->output);
                }
                return r;
            });
            if (o->json) {
                nlohmann::ordered_json doc = resultsJson("read", finalStatus(results), results);
                if (saved)
                    putName(doc, "output", o->output);
                else
                    doc["output"] = nullptr;
                context.out << jsonText(doc) << "\n";
            }
            return finalStatus(results);
        };
    });
}

} // namespace nv::cli
