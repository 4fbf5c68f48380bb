// Private profile files through the standard library's file streams, for
// platforms without profile calls of their own.

#include "synth/private_profile.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

namespace nv {

namespace {

std::optional<std::string> fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

} // namespace

std::string readProfileString(const std::string& path, std::string_view section,
                              std::string_view key, std::string_view defaultText) {
    if (const auto text = fileText(path)) {
        if (auto value = findProfileValue(*text, section, key)) return *value;
    }
    // Trailing blanks of a default are dropped, as the platform call does.
    std::string fallback(defaultText);
    while (!fallback.empty() && fallback.back() == ' ') fallback.pop_back();
    if (fallback.size() > kProfileBufferSize - 1) fallback.resize(kProfileBufferSize - 1);
    return fallback;
}

bool writeProfileString(const std::string& path, std::string_view section, std::string_view key,
                        std::string_view value) {
    // A file this user may not write stays as it is, as the platform's
    // profile call leaves it; renaming over it would replace it all the same.
    if (std::error_code error; std::filesystem::exists(path, error) && ::access(path.c_str(), W_OK) != 0)
        return false;
    const std::string updated = setProfileValue(fileText(path).value_or(std::string()), section, key, value);
    // Written beside the file and renamed over it, so a full disk leaves the
    // old file whole instead of half a new one.
    const std::string temporary = path + ".new";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (!out) return false;
        out << updated;
        out.flush();
        if (!out) {
            out.close();
            std::remove(temporary.c_str());
            return false;
        }
    }
    std::error_code error;
    std::filesystem::rename(temporary, path, error);
    if (error) std::remove(temporary.c_str());
    return !error;
}

} // namespace nv
