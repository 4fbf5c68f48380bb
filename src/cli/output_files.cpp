#include "cli/output_files.h"

#include "cli/exit_code.h"
#include "config/table_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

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
