// Private profile files through the system's own profile calls, in their wide
// forms: the path arrives in UTF-8 and may hold any character.

#include "synth/private_profile.h"

#include "common/wide_text_win32.h"

namespace nv {

std::string readProfileString(const std::string& path, std::string_view section,
                              std::string_view key, std::string_view defaultText) {
    wchar_t buffer[kProfileBufferSize] = {};
    const DWORD length = GetPrivateProfileStringW(
        wideFromUtf8(section).c_str(), wideFromUtf8(key).c_str(), wideFromUtf8(defaultText).c_str(),
        buffer, static_cast<DWORD>(kProfileBufferSize), wideFromUtf8(path).c_str());
    return utf8FromWide(std::wstring_view(buffer, length));
}

bool writeProfileString(const std::string& path, std::string_view section, std::string_view key,
                        std::string_view value) {
    return WritePrivateProfileStringW(wideFromUtf8(section).c_str(), wideFromUtf8(key).c_str(),
                                      wideFromUtf8(value).c_str(), wideFromUtf8(path).c_str()) != 0;
}

} // namespace nv
