// nv820 program-image, read-image and verify-image: the image area
// (0xE0000-0xEFFFF) of the units, as the window's S29 Mode writes it, with
// the same care as the configuration: the unit identified first, what the
// area held kept as S-records, every chunk read back.

#include "cli/backups.h"
#include "cli/cli_context.h"
#include "cli/help_texts.h"
#include "cli/image_records.h"
#include "cli/interrupts.h"
#include "cli/json_text.h"
#include "cli/name_option.h"
#include "cli/output_files.h"
#include "cli/table_io.h"
#include "cli/unit_records.h"
#include "cli/unit_runner.h"
#include "link/image_programming.h"
#include "records/sha256.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <functional>
#include <memory>
#include <utility>

namespace nv::cli {

namespace {
// The options of all three image subcommands. read-image uses file as its output path and
// verify-image as the file to compare. Only program-image reads allowSkipped, noBackup, repair and
// backupDir, and only read-image reads force.
struct ImageOptions {
    std::vector<std::string> ports;
    std::string file;
    bool allowSkipped = false;
    bool noBackup = false;
    bool repair = false;
    bool force = false;
    bool json = false;
    std::string backupDir;
};

// The file as the loader reads it, refused before any unit is touched when
// it holds nothing for the area or records had to be skipped.
ProgramImage loadedImage(CliContext& context, const std::string& file, bool allowSkipped) {
    // The checks run in a fixed order. An unreadable file fails first, the first-line warning
    // comes next, then an empty image is refused, then skipped records. All of this happens before
    // any port is opened.
    ProgramImage image;
    const ImageFileResult loaded = loadImageFile(file, image);
    if (loaded.status == ImageFileStatus::FileError)
        throw CliError(ExitCode::BadInput, file + ": cannot be read (missing, not a plain file, or over " +
                                               std::to_string(kMaxImageFileSize / (1024 * 1024)) + " MB)");
    // This is only a warning. It is printed even if a later check refuses the file, because the
    // loader has already taken that line as the header and dropped its bytes.
    if (firstLineHoldsData(readTextFile(file)))
        context.err << file << ": warning: the first line holds a data record, which is read as the file's header "
                               "and not programmed; put a header (S0) line first if its bytes belong in the image\n";
    // Both are checked: the loader may report data while the area still ends up with zero data
    // bytes.
    if (loaded.status == ImageFileStatus::NoData || image.ImageByteCount == 0)
        throw CliError(ExitCode::BadInput, file + ": holds no data for the image area; is it an S29 image file?");
    if (loaded.skippedRecords > 0 && !allowSkipped)
        throw CliError(ExitCode::BadInput, file + ": " + skippedRecordsText(loaded.skippedRecords) +
                                               " Check the file; --allow-skipped programs it anyway");
    // This is reached only when --allow-skipped was given (or by verify-image, which always passes
    // true). The skipped count is still printed so it is not silent.
    if (loaded.skippedRecords > 0) context.err << file << ": " << skippedRecordsText(loaded.skippedRecords) << "\n";
    return image;
}

// Formats an address as "0x" and at least five upper-case hex digits, zero-padded, so 0xE0000
// prints as "0xE0000" and 0x100 as "0x00100"; the 16-byte buffer holds up to eight digits with the
// prefix and terminator.
std::string hexAddress(std::uint32_t address) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%05X", address);
    return text;
}

// With several ports, every --port value given is kept. With one port, exactly one value is taken,
// and a second --port is a parse error under CLI11's Throw policy.
void portOption(CLI::App* sub, std::vector<std::string>& ports, bool several) {
    CLI::Option* option = sub->add_option("--port,-p", ports,
                                          several ? help::kSeveralPorts : help::kOnePort);
    option->required();
    if (several)
        option->take_all()->allow_extra_args(false);
    else
        option->expected(1)->multi_option_policy(CLI::MultiOptionPolicy::Throw);
}

// What the unit's image area held, kept as S-records before it is erased.
Outcome backUpImageArea(UnitSession& s, CliUiHooks& hooks, UnitResult& result, const std::filesystem::path& backups) {
    // The area is read before anything is erased. If the read fails, the unit is left untouched
    // and its outcome carries the reason.
    setUnitState(result.port, "image area being backed up (nothing written)");
    S29Image area{};
    Outcome r = s.readImageArea(area);
    if (!r.ok()) {
        // The existing detail is kept after the added explanation, so the cause of the read
        // failure still shows.
        r.detail = "no backup of the image area could be read, so nothing was written (--no-backup "
                   "programs without one). " + r.detail;
        return r;
    }
    auto path = backupPath(backups, s.target().label, std::chrono::system_clock::now());
    // The backup gets the .s29 extension whatever backupPath chose, because its content is
    // S-records, not a table.
    path.replace_extension(".s29");
    // The backup is written with the private file mode and Existing::Keep.
    writeTextFile(path, imageAsS2Records(area), kPrivateFileMode, Existing::Keep);
    result.backup = path.string();
    // The path is stored in the result and also passed to setUnitBackup, so the unit's state shows
    // where its old image went.
    setUnitBackup(result.port, result.backup);
    hooks.board().message(hooks.row(), "image area backup saved to " + path.string());
    return r;
}

int programImageOnUnits(CliContext& context, const ImageOptions& o) {
    // The image is loaded and checked once, before any port is opened, so a bad file touches no
    // unit.
    const ProgramImage image = loadedImage(context, o.file, o.allowSkipped);
    const std::vector<PortTarget> targets = portTargets(o.ports, context.portsFolder);
    const std::filesystem::path backups = o.backupDir.empty() ? defaultBackupFolder() : std::filesystem::path(o.backupDir);
    if (!o.noBackup) {
        // The backup folder is prepared, and its location announced, only when backups will be
        // taken. With --no-backup, --backup-dir is not looked at.
        prepareBackupFolder(backups);
        context.err << "Backups go to " << backups.string() << "\n";
    }
    context.openLog();
    const std::string name = std::filesystem::path(o.file).filename().string();
    // The hash is taken once from the loaded bytes and recorded with every unit, so records can be
    // matched to the file's content.
    const std::string imageSha = records::sha256Hex(image.bytes);
    const auto results = runOnUnits(context, targets, [&](UnitSession& s, CliUiHooks& hooks, UnitResult& result) {
        result.tableFile = o.file;
        result.tableSha256 = imageSha;
        // judgeForProgramming decides from the unit's identification whether it may be programmed;
        // --repair widens that. A refusal ends this unit before any read or write.
        if (Outcome r = judgeForProgramming(s, o.repair, false, result.note); !r.ok()) return r;
        if (!o.noBackup) {
            if (Outcome r = backUpImageArea(s, hooks, result, backups); !r.ok()) return r;
        }
        // Checked after the backup and before the erase, the last point where stopping leaves the
        // unit as it was.
        if (interruptRequested()) return stoppedOutcome();
        setUnitState(result.port, "image area erased and being written: it is finished and read back first", true);
        if (Outcome r = s.programImage(image, name); !r.ok()) return r;
        setUnitState(result.port, "image written and verified");
        // The version lives in the image area: the one identified before is
        // the old image's.
        result.firmwareBefore = result.firmware;
        // The firmware version is read again after programming. The earlier value came from the
        // old image in the same area, so it is moved to firmwareBefore first.
        result.firmware = s.readFirmwareVersion();
        std::string note = std::to_string(image.ImageByteCount) + " data bytes";
        if (!result.backup.empty()) note += "; backup " + result.backup;
        // The byte count and backup path are appended to any note the judging step left, separated
        // by "; ".
        result.note = result.note.empty() ? note : result.note + "; " + note;
        return Outcome{};
    });
    // The JSON document and the printed summary both come from the same per-unit results, and the
    // returned status is the same either way.
    const int status = finalStatus(results);
    if (o.json)
        context.out << jsonText(resultsJson("program-image", status, results)) << "\n";
    else
        printSummary(context.out, results);
    return status;
}

// Reads the image area of the one unit on o's port, once it was judged fit
// to be read, and hands it to `use`, whose outcome (a unit that differs)
// becomes the unit's.
std::vector<UnitResult> withImageArea(CliContext& context, const ImageOptions& o,
                                      const std::function<Outcome(const S29Image&, CliUiHooks&)>& use) {
    // The per-unit step is: judge the unit fit to be read, read the whole area, then hand it to
    // `use`. A failed judgement or read becomes the unit's outcome and `use` is not called.
    return runOnUnits(context, portTargets(o.ports, context.portsFolder),
                      [&](UnitSession& s, CliUiHooks& hooks, UnitResult& result) {
                          result.tableFile = o.file;
                          if (Outcome j = judgeForReading(s, hooks); !j.ok()) return j;
                          S29Image area{};
                          Outcome got = s.readImageArea(area);
                          if (got.ok()) {
                              // tableSha256 is the hash of what the unit holds, not of the file
                              // named in tableFile.
                              result.tableSha256 = records::sha256Hex(area);
                              return use(area, hooks);
                          }
                          return got;
                      });
}

int readImageFromUnit(CliContext& context, const ImageOptions& o) {
    // "-o -" sends the S-records to the standard output. That clashes with --json, which also
    // writes there, so the two are refused together before any unit is touched.
    const bool toOutput = o.file == kStandardStream;
    if (toOutput && o.json)
        throw CliError(ExitCode::BadInput, "-o - and --json both want the standard output; give a file name");
    // The output path is checked before the unit is opened, so an existing file without --force
    // fails fast.
    if (!toOutput) checkOutputPath(o.file, o.force);
    const auto results = withImageArea(context, o, [&](const S29Image& area, CliUiHooks& hooks) {
        if (toOutput) {
            context.out << imageAsS2Records(area) << std::flush;
            return Outcome{};
        }
        writeTextFile(o.file, imageAsS2Records(area), kOrdinaryFileMode, o.force ? Existing::Replace : Existing::Keep);
        hooks.board().message(hooks.row(), "saved " + o.file);
        return Outcome{};
    });
    const int status = finalStatus(results);
    if (o.json) {
        nlohmann::ordered_json doc = resultsJson("read-image", status, results);
        // read-image takes one port, so results[0] is the only unit. "output" is null when nothing
        // was saved.
        if (results[0].outcome.ok())
            putName(doc, "output", o.file);
        else
            doc["output"] = nullptr;
        context.out << jsonText(doc) << "\n";
    }
    return status;
}

int verifyImageOnUnit(CliContext& context, const ImageOptions& o) {
    // The file is loaded with skipped records allowed, so a file program-image would refuse can
    // still be compared. The skipped count is still reported.
    const ProgramImage image = loadedImage(context, o.file, true);
    std::vector<std::uint32_t> differing;
    const auto results = withImageArea(context, o, [&](const S29Image& area, CliUiHooks&) {
        for (std::size_t i = 0; i < area.size(); ++i)
            if (area[i] != image.bytes[i]) differing.push_back(kS29ImageAddress + static_cast<std::uint32_t>(i));
        return differing.empty() ? Outcome{} : differsOutcome(o.file, differing.size());
    });
    // "compared" means the comparison actually ran: the area matched, or it was read and differed.
    // A refused or failed unit has no comparison to report.
    const bool compared = results[0].outcome.ok() || results[0].outcome.name == "differs";
    if (o.json) {
        nlohmann::ordered_json doc = resultsJson("verify-image", finalStatus(results), results);
        putName(doc, "file", o.file);
        if (compared) {
            doc["holds"] = differing.empty();
            doc["differing_bytes"] = differing.size();
            // first_difference is null when the area matches, otherwise the lowest differing
            // address in the same hex form as the text output.
            doc["first_difference"] = differing.empty() ? nlohmann::ordered_json(nullptr)
                                                        : nlohmann::ordered_json(hexAddress(differing.front()));
        }
        context.out << jsonText(doc) << "\n";
        return finalStatus(results);
    }
    // When no comparison ran, the text form prints nothing more. The unit's outcome has already
    // been reported through runOnUnits.
    if (!compared) return finalStatus(results);
    if (differing.empty()) {
        context.out << results[0].port << " holds " << o.file << "\n";
        return finalStatus(results);
    }
    context.out << results[0].port << " differs from " << o.file << " in " << differing.size() << " bytes, first at "
                << hexAddress(differing.front()) << "\n";
    // The loader puts the sum of the other bytes in the last two, so an
    // area whose last two bytes are not that sum (one never programmed
    // by S29 Mode or program-image) differs there from every file.
    const std::uint32_t sumAt = kImageEndAddress - 2;
    // Differences are in ascending order. If even the lowest is at or past sumAt, every difference
    // lies within the final bytes where the loader puts the sum.
    if (differing.front() >= sumAt)
        context.out << "Only the image sum at " << hexAddress(sumAt)
                    << " differs: programming the file writes the sum of the other bytes there, which the unit "
                       "does not hold\n";
    return finalStatus(results);
}

// An image subcommand with its port option; it runs `run` over its options
// once they are parsed.
std::pair<CLI::App*, std::shared_ptr<ImageOptions>> imageSubcommand(CLI::App& app, CliContext& context,
                                                                    CommandAction& action, const char* name,
                                                                    const char* description, bool severalPorts,
                                                                    int (*run)(CliContext&, const ImageOptions&)) {
    // The options live in a shared_ptr because the callback and the action it sets must still
    // reach them after this function returns. context and action are captured by reference, so
    // they must outlive the parse and the run.
    auto o = std::make_shared<ImageOptions>();
    CLI::App* sub = app.add_subcommand(name, description);
    portOption(sub, o->ports, severalPorts);
    // The parse callback only stores the action; `run` executes later, when the caller invokes
    // action, with the options CLI11 has filled in.
    sub->callback([&context, &action, o, run] { action = [&context, o, run] { return run(context, *o); }; });
    return {sub, o};
}

void addProgramImage(CLI::App& app, CliContext& context, CommandAction& action) {
    // program-image is the only one of the three that takes several ports.
    const auto [sub, o] = imageSubcommand(
        app, context, action, "program-image",
        "Program an S29 image file into the image area (0xE0000-0xEFFFF) of the units on the ports", true,
        programImageOnUnits);
    // The file is a required positional argument and is checked for a non-empty name.
    sub->add_option("file", o->file, "The image file (S-records with 24-bit addresses)")->check(nonEmptyName())->required();
    sub->add_flag("--allow-skipped", o->allowSkipped,
                  "Program even when records of the file had to be skipped (damaged, or outside the image area)");
    sub->add_flag("--no-backup", o->noBackup, "Do not read and save the units' image areas first");
    sub->add_flag("--repair", o->repair,
                  "Also program a unit whose model record names another model or does not check out (never an NV800)");
    sub->add_option("--backup-dir", o->backupDir, help::kBackupDir)
        ->check(nonEmptyName())
        ->option_text("DIR");
    // --log writes straight into context.logPath. programImageOnUnits opens the log once, before
    // any unit runs.
    sub->add_option("--log", context.logPath, "Append one JSON line per unit programmed to FILE")
        ->check(nonEmptyName())
        ->option_text("FILE");
    sub->add_flag("--json", o->json, "Print the results as one JSON document");
}

void addReadImage(CLI::App& app, CliContext& context, CommandAction& action) {
    const auto [sub, o] = imageSubcommand(app, context, action, "read-image",
                                          "Read the unit's image area (0xE0000-0xEFFFF) into an S-record file", false,
                                          readImageFromUnit);
    sub->add_option("--output,-o", o->file, "The S-record file to write; - for the standard output")
        ->check(nonEmptyName())
        ->required()
        ->option_text("FILE");
    sub->add_flag("--force", o->force, "Replace the file if it exists");
    sub->add_flag("--json", o->json, "Print the result as one JSON document");
}

void addVerifyImage(CLI::App& app, CliContext& context, CommandAction& action) {
    const auto [sub, o] = imageSubcommand(app, context, action, "verify-image",
                                          "Compare the unit's image area with an S-record file; exit 1 when they differ",
                                          false, verifyImageOnUnit);
    sub->add_option("file", o->file, "The image file (S-records with 24-bit addresses)")->check(nonEmptyName())->required();
    sub->add_flag("--json", o->json, "Print the result as one JSON document");
}
} // namespace

// All three subcommands are added to the same app and share the same context and action, so
// whichever one is parsed sets the action.
void addProgramImageCommand(CLI::App& app, CliContext& context, CommandAction& action) {
    addProgramImage(app, context, action);
    addReadImage(app, context, action);
    addVerifyImage(app, context, action);
}

} // namespace nv::cli
