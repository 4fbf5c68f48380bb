#include "cli/backups.h"

#include "cli/exit_code.h"
#include "common/home_folder.h"
#include "common/path_walk.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace nv::cli {

namespace fs = std::filesystem;

fs::path defaultBackupFolder() {
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data != nullptr && *data == '/') return fs::path(data) / "nv820-zeda" / "backups";
    // Never the current folder: backups hold customers' capcodes and messages.
    const std::optional<fs::path> home = homeFolder();
    if (!home)
        throw CliError(ExitCode::BadInput, "no home folder is known for the backups; give one with --backup-dir, "
                                           "or --no-backup to write without one");
    return *home / ".local" / "share" / "nv820-zeda" / "backups";
}

void prepareBackupFolder(const fs::path& folder) {
    auto refuse = [&](const std::string& why) {
        return CliError(ExitCode::BadInput, "the backup folder " + folder.string() + " " + why +
                                                "; give another with --backup-dir, or --no-backup to write without one");
    };
    std::error_code ec;
    if (folder.has_parent_path()) fs::create_directories(folder.parent_path(), ec);
    // The backups are the user's alone: the folder is made private, and one
    // that already exists must be the user's and closed to others. It is
    // judged and closed through the descriptor that was walked to, never by
    // its name, so a link planted on the way cannot lead the change to a
    // folder of someone else's.
    if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST) throw refuse(std::string("cannot be made (") + std::strerror(errno) + ")");
    std::string why;
    const Descriptor opened = openFolderByWalk(folder, why);
    if (!opened.valid()) throw refuse("cannot be opened: " + why);
    struct stat s {};
    if (::fstat(opened.get(), &s) != 0 || !S_ISDIR(s.st_mode)) throw refuse("is not a folder");
    if (s.st_uid != ::geteuid()) throw refuse("belongs to another user");
    if ((s.st_mode & 077) != 0 && ::fchmod(opened.get(), 0700) != 0)
        throw refuse(std::string("cannot be closed to other users (") + std::strerror(errno) + ")");
}

} // namespace nv::cli
