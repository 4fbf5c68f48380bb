#include "cli/output_files.h"

#include "cli/exit_code.h"
#include "config/table_file.h"

#include <fstream>
#include <random>
#include <sstream>

namespace nv::cli {

namespace fs = std::filesystem;

namespace {

// Whether a new file can be made in folder: tried, as permissions alone do
// not tell (read-only mounts, access lists).
bool folderTakesNewFiles(const fs::path& folder) {
    std::random_device random;
    const fs::path probe = folder / (".nv820-probe-" + std::to_string(random()));
    std::error_code ec;
    if (fs::exists(fs::symlink_status(probe, ec))) return true;  // leave another's file alone; the save will tell
    const bool made = std::ofstream(probe, std::ios::binary).is_open();
    fs::remove(probe, ec);
    return made;
}

} // namespace

void checkOutputPath(const fs::path& path, bool force) {
    if (path.empty()) throw CliError(ExitCode::BadInput, "the output file name is empty; give a file name");
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    const bool present = fs::exists(fs::symlink_status(path, ec));
    if (fs::is_directory(status)) throw CliError(ExitCode::BadInput, path.string() + " is a folder, not a file");
    if (present && !force)
        throw CliError(ExitCode::BadInput, path.string() + " exists; give --force to replace it, or another name");
    // --force replaces a plain file only: a device, a FIFO or a socket there
    // is something else's, and a link to nothing would be followed to a new file.
    if (present && !fs::is_regular_file(status))
        throw CliError(ExitCode::BadInput, path.string() + " is not a plain file (a device, a FIFO, or a link to nothing); "
                                                           "--force replaces only a plain file");
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    if (!fs::is_directory(folder, ec))
        throw CliError(ExitCode::BadInput, "the folder " + folder.string() + " does not exist; create it first");
    if (!folderTakesNewFiles(folder))
        throw CliError(ExitCode::BadInput, "the folder " + folder.string() + " cannot be written to; check its permissions");
}

void writeTextFile(const fs::path& path, const std::string& text) {
    fs::path beside = path;
    beside += ".writing";
    const auto bytes = std::span(reinterpret_cast<const Byte*>(text.data()), text.size());
    std::error_code ec;
    if (!writeWholeFile(beside, bytes)) {
        fs::remove(beside, ec);
        throw CliError(ExitCode::BadInput, path.string() + ": cannot be written; check the folder and its permissions");
    }
    fs::rename(beside, path, ec);
    if (ec) {
        fs::remove(beside, ec);
        throw CliError(ExitCode::BadInput, path.string() + ": cannot be replaced (" + ec.message() + ")");
    }
}

std::string readTextFile(const fs::path& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec))
        throw CliError(ExitCode::BadInput, path.string() + ": " + (fs::exists(path, ec) ? "not a plain file" : "no such file"));
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    if (!in && !in.eof()) throw CliError(ExitCode::BadInput, path.string() + ": cannot be read");
    return text.str();
}

} // namespace nv::cli
