/*
 * Uses USERPROFILE when it is set and not empty; otherwise no home folder is known.
 */
#include "common/home_folder.h"

#include <cstdlib>

namespace nv {

std::optional<std::filesystem::path> homeFolder() {
    if (const wchar_t* profile = _wgetenv(L"USERPROFILE"); profile != nullptr && profile[0] != L'\0')
        return std::filesystem::path(profile);
    return std::nullopt;
}

} // namespace nv
