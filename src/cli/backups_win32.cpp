// Windows keeps a user's program data that stays on this PC under
// %LOCALAPPDATA%; the variable is asked first (so a test, or a roaming
// setup, can move it), then the system's own folder list.
#include "cli/backups.h"

#include "cli/exit_code.h"
#include "common/wide_text_win32.h"

#include <knownfolders.h>
#include <shlobj.h>

namespace nv::cli {

namespace {

std::filesystem::path localAppData() {
    if (const wchar_t* set = _wgetenv(L"LOCALAPPDATA"); set != nullptr && *set != L'\0') return set;
    PWSTR known = nullptr;
    std::filesystem::path folder = ".";
    if (SHGetKnownFolderPath(FOLDERID_LocalAppData, 0, nullptr, &known) == S_OK) folder = known;
    CoTaskMemFree(known);
    return folder;
}

} // namespace

std::filesystem::path defaultBackupFolder() { return localAppData() / "NV820 Zeda" / "backups"; }

// %LOCALAPPDATA% is the user's own already; what it inherits keeps others out.
void prepareBackupFolder(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (!std::filesystem::is_directory(folder, ec))
        throw CliError(ExitCode::BadInput, "cannot create the backup folder " + folder.string() +
                                               "; give another with --backup-dir, or --no-backup to write without one");
}

} // namespace nv::cli
