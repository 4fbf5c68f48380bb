#include "cli/exit_code.h"
#include "cli/output_files.h"
#include "common/path_walk.h"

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
    // Judged before it is opened (opening a serial device raises DTR, a
    // pipe would hang the tool), then by what was opened.
    std::string why;
    bool missing = false;
    const Descriptor file = openPlainFileByWalk(path, why, missing);
    if (!file.valid()) throw CliError(ExitCode::BadInput, path.string() + ": " + (missing ? "no such file" : why));
    const int fd = file.get();
    struct stat info {};
    if (::fstat(fd, &info) != 0) throw CliError(ExitCode::BadInput, path.string() + ": cannot be read");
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
