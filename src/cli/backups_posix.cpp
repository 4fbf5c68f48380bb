#include "cli/backups.h"

#include <cstdlib>

namespace nv::cli {

std::filesystem::path defaultBackupFolder() {
    namespace fs = std::filesystem;
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data != nullptr && *data == '/') return fs::path(data) / "nv820-zeda" / "backups";
    const char* home = std::getenv("HOME");
    return fs::path(home != nullptr ? home : ".") / ".local" / "share" / "nv820-zeda" / "backups";
}

} // namespace nv::cli
