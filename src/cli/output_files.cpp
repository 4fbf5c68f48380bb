#include "cli/output_files.h"

#include "cli/exit_code.h"
#include "config/table_file.h"

#include <fstream>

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

void writeReplacement(FileReplacement& replacement, const fs::path& path, std::span<const Byte> bytes) {
    if (!replacement.opened())
        throw CliError(ExitCode::BadInput, path.string() + ": cannot be written: " + replacement.problem());
    if (replacement.commit(bytes) != ReplaceResult::Replaced)
        throw CliError(ExitCode::BadInput, path.string() + ": " + replacement.problem() +
                                               (replacement.existed() ? "; the older file is unchanged" : ""));
}

void writeTextFile(const fs::path& path, const std::string& text, unsigned newFileMode) {
    FileReplacement replacement(path, newFileMode);
    writeReplacement(replacement, path, std::span(reinterpret_cast<const Byte*>(text.data()), text.size()));
}

std::string readTextFile(const fs::path& path, std::size_t largest) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec))
        throw CliError(ExitCode::BadInput, path.string() + ": " + (fs::exists(path, ec) ? "not a plain file" : "no such file"));
    std::ifstream in(path, std::ios::binary);
    if (!in) throw CliError(ExitCode::BadInput, path.string() + ": cannot be read");
    // The size the file has once open, and then no more than that bound is
    // read: a file that grows meanwhile, or claims a size it has not, cannot
    // make the tool take more memory than the bound.
    const auto size = fs::file_size(path, ec);
    auto tooLarge = [&] {
        return CliError(ExitCode::BadInput, path.string() + ": larger than " + std::to_string(largest / 1024) +
                                                " KB; no sheet of keys is that long. Is it the right file?");
    };
    if (!ec && size > largest) throw tooLarge();
    std::string text(largest + 1, '\0');
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    if (in.bad()) throw CliError(ExitCode::BadInput, path.string() + ": cannot be read");
    text.resize(static_cast<std::size_t>(in.gcount()));
    if (text.size() > largest) throw tooLarge();
    return text;
}

} // namespace nv::cli
