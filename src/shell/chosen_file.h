#pragma once
// What the file commands share: the path of a file the user chose (its name
// comes back from the dialogs as UTF-8), and the box shown when a file cannot
// be read.

#include "config/table_file_check.h"

#include <filesystem>
#include <string>

namespace nv {

inline constexpr const char* kFileErrorMessage =
    "Can't perform one of the following file operations: Open, Seek, Read, Close.";
inline constexpr const char* kFileErrorCaption = "File Error";

// The file error box's text for a file that would not open as a table: the
// system's own words, then why ("notes.txt: 310 bytes; a table file is 4116
// bytes. ..."), as far as that can be told.
inline std::string fileErrorText(const std::filesystem::path& path) {
    const std::string problem = tableFileProblem(path);
    if (problem.empty()) return kFileErrorMessage;
    const std::u8string name = path.filename().u8string();
    return std::string(kFileErrorMessage) + "\n\n" + std::string(name.begin(), name.end()) + ": " + problem;
}

inline std::filesystem::path pathOf(const std::string& chosen) {
    return std::filesystem::path(std::u8string(chosen.begin(), chosen.end()));
}

} // namespace nv
