#include "cli/exit_code.h"
#include "cli/output_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>

namespace nv::cli {

namespace fs = std::filesystem;

bool folderTakesNewFiles(const fs::path& folder) {
    std::random_device random;
    const fs::path probe = folder / (".nv820-probe-" + std::to_string(random()));
    std::error_code ec;
    if (fs::exists(fs::symlink_status(probe, ec))) return true;  // leave another's file alone; the save will tell
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return false;
    ::close(fd);
    fs::remove(probe, ec);
    return true;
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
