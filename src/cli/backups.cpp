/*
 * Picks a free path in a folder for a backup table file, named from the port and a UTC time stamp.
 */
#include "cli/backups.h"

#include "common/utc_time.h"

#include <ctime>

namespace nv::cli {

namespace fs = std::filesystem;

fs::path backupPath(const fs::path& folder, const std::string& portLabel, std::chrono::system_clock::time_point when) {
    // A device path becomes its last part: /dev/ttyUSB0 -> ttyUSB0.
    std::string port = fs::path(portLabel).filename().string();
    // Spaces and colons become underscores, so a label such as COM3: yields COM3_.
    for (char& c : port)
        if (c == ' ' || c == ':') c = '_';
    const std::time_t t = std::chrono::system_clock::to_time_t(when);
    const std::tm utc = utcCalendar(t);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%dT%H%M%SZ", &utc);
    std::error_code ec;
    // Tries ttyUSB0-<stamp>.tbl, then ttyUSB0-<stamp>-1.tbl, -2 and so on; symlink_status makes a
    // link to nothing count as taken.
    for (int n = 0;; ++n) {
        const std::string suffix = n == 0 ? "" : "-" + std::to_string(n);
        fs::path candidate = folder / (port + "-" + stamp + suffix + ".tbl");
        if (!fs::exists(fs::symlink_status(candidate, ec))) return candidate;
    }
}

} // namespace nv::cli
