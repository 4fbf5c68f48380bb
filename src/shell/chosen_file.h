#pragma once
// What the file commands share: the path of a file the user chose (its name
// comes back from the dialogs as UTF-8), and the box shown when a file cannot
// be read.

#include <filesystem>
#include <string>

namespace nv {

inline constexpr const char* kFileErrorMessage =
    "Can't perform one of the following file operations: Open, Seek, Read, Close.";
inline constexpr const char* kFileErrorCaption = "File Error";

inline std::filesystem::path pathOf(const std::string& chosen) {
    return std::filesystem::path(std::u8string(chosen.begin(), chosen.end()));
}

} // namespace nv
