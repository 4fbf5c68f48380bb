#pragma once
// Files a command creates: an existing file is kept unless the user said
// --force, its folder must exist before any unit is touched, and text files
// are written whole beside the target and then put in its place.

#include <filesystem>
#include <string>

namespace nv::cli {

// Throws CliError (bad input) when path exists and force is false, or when
// its folder does not exist.
void checkOutputPath(const std::filesystem::path& path, bool force);

// Throws CliError (bad input) when the file cannot be written.
void writeTextFile(const std::filesystem::path& path, const std::string& text);

// Throws CliError (bad input) when the file is missing or unreadable.
std::string readTextFile(const std::filesystem::path& path);

} // namespace nv::cli
