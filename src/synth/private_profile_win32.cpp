// Private profile files through the system's own profile calls.

#include "synth/private_profile.h"

#include <windows.h>

namespace nv {

std::string readProfileString(const std::string& path, std::string_view section,
                              std::string_view key, std::string_view defaultText) {
    char buffer[kProfileBufferSize] = {};
    const DWORD length = GetPrivateProfileStringA(
        std::string(section).c_str(), std::string(key).c_str(), std::string(defaultText).c_str(),
        buffer, static_cast<DWORD>(kProfileBufferSize), path.c_str());
    return std::string(buffer, length);
}

bool writeProfileString(const std::string& path, std::string_view section, std::string_view key,
                        std::string_view value) {
    return WritePrivateProfileStringA(std::string(section).c_str(), std::string(key).c_str(),
                                      std::string(value).c_str(), path.c_str()) != 0;
}

} // namespace nv
