// nv820 sheet: the site sheet of a table file, as one HTML page to print or
// hand over.

#include "cli/cli_context.h"
#include "cli/name_option.h"
#include "cli/output_files.h"
#include "cli/table_io.h"
#include "report/site_sheet.h"
#include "report/site_sheet_html.h"

#include <CLI/CLI.hpp>

#include <cctype>
#include <chrono>
#include <filesystem>
#include <ostream>

namespace nv::cli {

namespace {

struct SheetOptions {
    std::string table;
    std::string output;
    bool force = false;
};

// When the file was saved, "" for the standard input or a time the file
// system does not give.
std::string savedDate(const std::string& table) {
    // A table read from the standard input has no file time, so the date is empty.
    if (table == kStandardStream) return {};
    std::error_code ec;
    const auto written = std::filesystem::last_write_time(table, ec);
    if (ec) return {};
    // file_clock is converted to the system clock and cut to whole seconds before formatting,
    // since sheetDate takes a time_t.
    const auto moment = std::chrono::file_clock::to_sys(written);
    return sheetDate(std::chrono::system_clock::to_time_t(std::chrono::time_point_cast<std::chrono::seconds>(moment)));
}

std::string shownName(const std::string& table) {
    return table == kStandardStream ? std::string("standard input")
                                    : std::filesystem::path(table).filename().string();
}

// The extension is compared in lower case, so "site.PDF" is also caught.
bool wantsPdf(const std::string& output) {
    std::string extension = std::filesystem::path(output).extension().string();
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension == ".pdf";
}

} // namespace

void addSheetCommand(CLI::App& app, CliContext& context, CommandAction& action) {
    auto o = std::make_shared<SheetOptions>();
    CLI::App* sub = app.add_subcommand(
        "sheet", "Write the site sheet of a table file (frequency, baud, configuration, the 19 keys) as one HTML page");
    sub->add_option("table", o->table, "The table file (.tbl); - for the standard input")
        ->check(nonEmptyName())
        ->required();
    sub->add_option("--output,-o", o->output, "The HTML file to write (print it from a browser; nv820-sheet-pdf writes a PDF); - for the standard output")
        ->check(nonEmptyName())
        ->required()
        ->option_text("FILE");
    sub->add_flag("--force", o->force, "Replace the file if it exists");
    sub->callback([&context, &action, o] {
        action = [&context, o] {
            // A .pdf output is refused before anything is read or written, and the message names
            // the separate tool with the same arguments.
            if (wantsPdf(o->output))
                throw CliError(ExitCode::BadInput, o->output + ": nv820 writes the site sheet as HTML; "
                                                              "for a PDF use nv820-sheet-pdf " +
                                                              o->table + " -o " + o->output);
            const bool toOutput = o->output == kStandardStream;
            // The output path is checked before the table is loaded, so an existing file without
            // --force fails before any work is done.
            if (!toOutput) checkOutputPath(o->output, o->force);
            const UnitImage image = loadTable(o->table);
            // The sheet is built from the loaded table, the name shown (the file name or "standard
            // input") and the file's saved date, which may be empty.
            const std::string html = siteSheetHtml(buildSiteSheet(image, shownName(o->table), savedDate(o->table)));
            if (toOutput) {
                context.out << html << std::flush;
            } else {
                writeTextFile(o->output, html, kOrdinaryFileMode, o->force ? Existing::Replace : Existing::Keep);
                // The confirmation goes to the error stream, keeping the standard output free of
                // anything but the sheet.
                context.err << "wrote the site sheet of " << o->table << " to " << o->output << "\n";
            }
            return exitStatus(ExitCode::Done);
        };
    });
}

} // namespace nv::cli
