#include "cli/output_files.h"

#include "cli/exit_code.h"
#include "config/table_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <random>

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
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
    if (fd < 0) return false;
    ::close(fd);
    fs::remove(probe, ec);
    return true;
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
    // Opened without waiting (a pipe or device put there must not hang the
    // tool), then judged by what was opened, not by the name again.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) throw CliError(ExitCode::BadInput, path.string() + ": " + (errno == ENOENT ? "no such file" : std::strerror(errno)));
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat info {};
    if (::fstat(fd, &info) != 0) throw CliError(ExitCode::BadInput, path.string() + ": cannot be read");
    if (!S_ISREG(info.st_mode)) throw CliError(ExitCode::BadInput, path.string() + ": not a plain file");
    auto tooLarge = [&] {
        return CliError(ExitCode::BadInput, path.string() + ": larger than " + std::to_string(largest / 1024) +
                                                " KB; no sheet of keys is that long. Is it the right file?");
    };
    if (static_cast<std::uintmax_t>(info.st_size) > largest) throw tooLarge();
    // Read with the bound too: a file that grows meanwhile cannot make the
    // tool take more memory than that.
    std::string text(largest + 1, '\0');
    std::size_t got = 0;
    while (got < text.size()) {
        const ssize_t n = ::read(fd, text.data() + got, text.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw CliError(ExitCode::BadInput, path.string() + ": cannot be read (" + std::strerror(errno) + ")");
        if (n == 0) break;
        got += static_cast<std::size_t>(n);
    }
    if (got > largest) throw tooLarge();
    text.resize(got);
    return text;
}

} // namespace nv::cli
