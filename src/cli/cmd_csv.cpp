// nv820 export-csv and import-csv: the nineteen keys as a spreadsheet.

#include "cli/cli_context.h"
#include "cli/key_csv.h"
#include "cli/output_files.h"
#include "cli/table_io.h"
#include "cli/unit_session.h"

#include "cli/name_option.h"

#include <CLI/CLI.hpp>

#include <iostream>

namespace nv::cli {

namespace {
// Each command gets its own instance, and the roles swap: export reads from a table and writes to
// a CSV, while import reads from a CSV and writes to a table. force is used only by export.
struct CsvOptions {
    std::string from;
    std::string to;
    bool force = false;
};

// A sheet from a file, or from the standard input for "-" (no larger than a file may be).
std::string sheetText(const std::string& name) {
    // A real file name goes to readTextFile; only "-" is read from the standard input here.
    if (name != kStandardStream) return readTextFile(name);
    // Reading one byte more than the limit is enough to tell an oversized input without reading
    // all of it.
    std::string text(kLargestTextFile + 1, '\0');
    std::cin.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<std::size_t>(std::cin.gcount()));
    // True only when the whole limit-plus-one buffer was filled, that is, the input has at least
    // one byte too many.
    if (text.size() > kLargestTextFile)
        throw CliError(ExitCode::BadInput, "the standard input holds more than " + std::to_string(kLargestTextFile) +
                                               " bytes; no sheet of keys is that large");
    return text;
}
} // namespace

void addCsvCommands(CLI::App& app, CliContext& context, CommandAction& action) {
    // Held by a shared_ptr copied into both lambdas, so the options parsed into it outlive this
    // function until the action runs.
    auto e = std::make_shared<CsvOptions>();
    CLI::App* exportCmd = app.add_subcommand("export-csv", "Write the 19 keys of a table file as a CSV sheet");
    exportCmd->add_option("table", e->from, "The table file (.tbl); - for the standard input")->check(nonEmptyName())->required();
    exportCmd->add_option("csv", e->to, "The CSV file to write; - for the standard output")->check(nonEmptyName())->required();
    exportCmd->add_flag("--force", e->force, "Replace the CSV file if it exists");
    exportCmd->callback([&context, &action, e] {
        action = [&context, e] {
            const UnitImage image = loadTable(e->from);
            // For the standard output there is no overwrite check and no message, so out holds the
            // CSV alone.
            if (e->to == kStandardStream) {
                context.out << exportKeysCsv(image) << std::flush;
                return exitStatus(ExitCode::Done);
            }
            // Refuses an existing file unless --force was given, before any byte is written.
            checkOutputPath(e->to, e->force);
            writeTextFile(e->to, exportKeysCsv(image));
            context.err << "wrote the 19 keys to " << e->to << "\n";
            return exitStatus(ExitCode::Done);
        };
    });

    auto i = std::make_shared<CsvOptions>();
    CLI::App* importCmd = app.add_subcommand(
        "import-csv", "Put the 19 keys of a CSV sheet into a table file (made from the start-up values if it does not exist)");
    importCmd->add_option("csv", i->from, "The CSV file; - for the standard input")->check(nonEmptyName())->required();
    importCmd->add_option("table", i->to, "The table file (.tbl) to change or make; - to change the table on the standard input and write it to the standard output")->check(nonEmptyName())->required();
    importCmd->callback([&context, &action, i] {
        action = [&context, i] {
            // The standard input can be read only once, so the sheet and the table cannot both
            // come from it.
            if (i->from == kStandardStream && i->to == kStandardStream)
                throw CliError(ExitCode::BadInput, "the sheet and the table cannot both come from the standard input");
            const std::string text = sheetText(i->from);
            // Here loadTable reads the table from the standard input, the sheet's keys are put
            // into it, and the changed table goes to the standard output.
            if (i->to == kStandardStream) {
                UnitImage image = loadTable(i->to);
                importKeysCsv(text, image);
                writeTableTo(image, context.out);
                return exitStatus(ExitCode::Done);
            }
            std::error_code ec;
            // With the error_code form, a failure to check counts as not existing, so the table is
            // then made from the start-up values.
            const bool exists = std::filesystem::exists(i->to, ec);
            UnitImage image = exists ? loadTable(i->to) : freshImage();
            // Only a new file is checked, without force; an existing table is changed in place and
            // saved over itself.
            if (!exists) checkOutputPath(i->to, false);
            importKeysCsv(text, image);
            saveTable(image, i->to);
            context.err << (exists ? "updated the keys of " : "made ") << i->to << "\n";
            return exitStatus(ExitCode::Done);
        };
    });
}

} // namespace nv::cli
