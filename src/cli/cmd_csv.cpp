// nv820 export-csv and import-csv: the nineteen keys as a spreadsheet.

#include "cli/cli_context.h"
#include "cli/key_csv.h"
#include "cli/output_files.h"
#include "cli/table_io.h"
#include "cli/unit_session.h"

#include <CLI/CLI.hpp>

namespace nv::cli {

namespace {
struct CsvOptions {
    std::string from;
    std::string to;
    bool force = false;
};
} // namespace

void addCsvCommands(CLI::App& app, CliContext& context, CommandAction& action) {
    auto e = std::make_shared<CsvOptions>();
    CLI::App* exportCmd = app.add_subcommand("export-csv", "Write the 19 keys of a table file as a CSV sheet");
    exportCmd->add_option("table", e->from, "The table file (.tbl)")->required();
    exportCmd->add_option("csv", e->to, "The CSV file to write")->required();
    exportCmd->add_flag("--force", e->force, "Replace the CSV file if it exists");
    exportCmd->callback([&context, &action, e] {
        action = [&context, e] {
            const UnitImage image = loadTable(e->from);
            checkOutputPath(e->to, e->force);
            writeTextFile(e->to, exportKeysCsv(image), kOrdinaryFileMode, e->force ? Existing::Replace : Existing::Keep);
            context.err << "wrote the 19 keys to " << e->to << "\n";
            return exitStatus(ExitCode::Done);
        };
    });

    auto i = std::make_shared<CsvOptions>();
    CLI::App* importCmd = app.add_subcommand(
        "import-csv", "Put the 19 keys of a CSV sheet into a table file (made from the start-up values if it does not exist)");
    importCmd->add_option("csv", i->from, "The CSV file")->required();
    importCmd->add_option("table", i->to, "The table file (.tbl) to change or make")->required();
    importCmd->callback([&context, &action, i] {
        action = [&context, i] {
            const std::string text = readTextFile(i->from);
            std::error_code ec;
            const bool exists = std::filesystem::exists(i->to, ec);
            UnitImage image = exists ? loadTable(i->to) : freshImage();
            if (!exists) checkOutputPath(i->to, false);
            importKeysCsv(text, image);
            saveTable(image, i->to, kOrdinaryFileMode, exists ? Existing::Replace : Existing::Keep);
            context.err << (exists ? "updated the keys of " : "made ") << i->to << "\n";
            return exitStatus(ExitCode::Done);
        };
    });
}

} // namespace nv::cli
