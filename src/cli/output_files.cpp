#include "cli/output_files.h"

#include "cli/exit_code.h"
#include "config/table_file.h"

#include <string>

namespace nv::cli {

namespace fs = std::filesystem;

void refuseLinkToNothing(const fs::path& path) {
    std::error_code ec;
    if (fs::is_symlink(fs::symlink_status(path, ec)) && !fs::exists(fs::status(path, ec)))
        throw CliError(ExitCode::BadInput, path.string() + " is a link to nothing; give the name of a plain file");
}

void checkOutputPath(const fs::path& path, bool force) {
    if (path.empty()) throw CliError(ExitCode::BadInput, "the output file name is empty; give a file name");
    refuseLinkToNothing(path);
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    const bool present = fs::exists(fs::symlink_status(path, ec));
    if (fs::is_directory(status)) throw CliError(ExitCode::BadInput, path.string() + " is a folder, not a file");
    if (present && !force)
        throw CliError(ExitCode::BadInput, path.string() + " exists; give --force to replace it, or another name");
    // --force replaces a plain file only: a device, a FIFO or a socket there
    // is something else's.
    if (present && !fs::is_regular_file(status))
        throw CliError(ExitCode::BadInput, path.string() + " is not a plain file (a device or a FIFO); "
                                                           "--force replaces only a plain file");
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    if (!fs::is_directory(folder, ec))
        throw CliError(ExitCode::BadInput, "the folder " + folder.string() + " does not exist; create it first");
    if (!folderTakesNewFiles(folder))
        throw CliError(ExitCode::BadInput, "the folder " + folder.string() + " cannot be written to; check its permissions");
    // Whatever the replacement itself would refuse (a link of another user
    // on the way, another user's file in a shared folder) is refused now,
    // before a unit is touched; nothing is changed by the trial.
    const FileReplacement trial(path);
    if (!trial.opened()) throw CliError(ExitCode::BadInput, path.string() + ": cannot be written: " + trial.problem());
}

void writeReplacement(FileReplacement& replacement, const fs::path& path, std::span<const Byte> bytes,
                      Existing existing) {
    if (!replacement.opened())
        throw CliError(ExitCode::BadInput, path.string() + ": cannot be written: " + replacement.problem());
    // A new file is only created, never put over a name taken since: the
    // replacement commits with no-replace when nothing stood there.
    if (existing == Existing::Keep && replacement.existed())
        throw CliError(ExitCode::BadInput, path.string() + " appeared meanwhile; it is kept (give --force to replace it)");
    if (replacement.commit(bytes) != ReplaceResult::Replaced)
        throw CliError(ExitCode::BadInput, path.string() + ": " + replacement.problem() +
                                               (replacement.existed() ? "; the older file is unchanged" : ""));
}

void writeTextFile(const fs::path& path, const std::string& text, unsigned newFileMode, Existing existing) {
    FileReplacement replacement(path, newFileMode);
    writeReplacement(replacement, path, std::span(reinterpret_cast<const Byte*>(text.data()), text.size()), existing);
}

} // namespace nv::cli
