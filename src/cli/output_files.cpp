#include "cli/output_files.h"

#include "cli/exit_code.h"
#include "config/table_file.h"

#include <fstream>
#include <sstream>

namespace nv::cli {

namespace fs = std::filesystem;

void checkOutputPath(const fs::path& path, bool force) {
    std::error_code ec;
    if (fs::exists(fs::symlink_status(path, ec)) && !force)
        throw CliError(ExitCode::BadInput, path.string() + " exists; give --force to replace it, or another name");
    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    if (!fs::is_directory(folder, ec))
        throw CliError(ExitCode::BadInput, "the folder " + folder.string() + " does not exist; create it first");
    if (fs::is_directory(path, ec)) throw CliError(ExitCode::BadInput, path.string() + " is a folder, not a file");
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
