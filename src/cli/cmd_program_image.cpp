// nv820 program-image: an S29 image into the image area of one or several
// units at once, as the window's S29 Mode writes it.

#include "cli/cli_context.h"
#include "cli/unit_runner.h"
#include "link/image_programming.h"

#include <CLI/CLI.hpp>

namespace nv::cli {

namespace {
struct ImageOptions {
    std::vector<std::string> ports;
    std::string file;
    bool allowSkipped = false;
};
} // namespace

void addProgramImageCommand(CLI::App& app, CliContext& context, CommandAction& action) {
    auto o = std::make_shared<ImageOptions>();
    CLI::App* sub = app.add_subcommand(
        "program-image", "Program an S29 image file into the image area (0xE0000-0xEFFFF) of the units on the ports");
    sub->add_option("--port,-p", o->ports, "A unit's port: COM1..COM16 or a device path; repeat for several units")
        ->required()
        ->take_all()
        ->allow_extra_args(false);
    sub->add_option("file", o->file, "The image file (S-records with 24-bit addresses)")->required();
    sub->add_flag("--allow-skipped", o->allowSkipped,
                  "Program even when records of the file had to be skipped (damaged, or outside the image area)");
    sub->callback([&context, &action, o] {
        action = [&context, o] {
            ProgramImage image;
            const ImageFileResult loaded = loadImageFile(o->file, image);
            if (loaded.status == ImageFileStatus::FileError)
                throw CliError(ExitCode::BadInput, o->file + ": cannot be read (missing, not a plain file, or over " +
                                                       std::to_string(kMaxImageFileSize / (1024 * 1024)) + " MB)");
            if (loaded.status == ImageFileStatus::NoData || image.ImageByteCount == 0)
                throw CliError(ExitCode::BadInput, o->file + ": holds no data for the image area; is it an S29 image file?");
            if (loaded.skippedRecords > 0 && !o->allowSkipped)
                throw CliError(ExitCode::BadInput, o->file + ": " + skippedRecordsText(loaded.skippedRecords) +
                                                       " Check the file; --allow-skipped programs it anyway");
            if (loaded.skippedRecords > 0) context.err << o->file << ": " << skippedRecordsText(loaded.skippedRecords) << "\n";
            const std::vector<PortTarget> targets = portTargets(o->ports, context.portsFolder);
            const std::string name = std::filesystem::path(o->file).filename().string();
            const auto results = runOnUnits(context, targets, [&](UnitSession& s, CliUiHooks&, std::string& note) {
                note = std::to_string(image.ImageByteCount) + " data bytes";
                return s.programImage(image, name);
            });
            printSummary(context.out, results);
            return exitStatus(overallCode(results));
        };
    });
}

} // namespace nv::cli
