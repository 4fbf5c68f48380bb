// Windows keeps a user's program data that stays on this PC under
// %LOCALAPPDATA%; the variable is asked first (so a test, or a roaming
// setup, can move it), then the system's own folder list.
#include "cli/backups.h"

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

} // namespace nv::cli
