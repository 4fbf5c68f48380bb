#pragma once
// Files a command creates: an existing file is kept unless the user said
// --force, its folder must exist before any unit is touched, and text files
// are written whole beside the target and then put in its place.

#include "common/file_replacement.h"

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace nv::cli {

// Throws CliError (bad input) when path exists and force is false, or when
// its folder does not exist.
void checkOutputPath(const std::filesystem::path& path, bool force);

// Every command treats a link at a name it writes the same way: a link to a
// file is followed (the link stays, the file it names changes), and a link to
// nothing is refused rather than followed to a file made somewhere else.
// Throws CliError (bad input) for a link to nothing.
void refuseLinkToNothing(const std::filesystem::path& path);

// Whether a file that stands at the name when it is written may be replaced:
// without --force a name checked free before a unit was read must still be
// free when the result is saved, or the file that appeared meanwhile is kept.
enum class Existing { Replace, Keep };

// Throws CliError (bad input) when the file cannot be written; see
// FileReplacement for how it is replaced.
void writeTextFile(const std::filesystem::path& path, const std::string& text,
                   unsigned newFileMode = kOrdinaryFileMode, Existing existing = Existing::Replace);

// Commits a replacement made earlier; throws CliError (bad input), with what
// went wrong, when it was refused or failed, or when existing says Keep and
// a file stands at the name.
void writeReplacement(FileReplacement& replacement, const std::filesystem::path& path,
                      std::span<const std::uint8_t> bytes, Existing existing = Existing::Replace);

// The largest text file read: far more than any sheet of keys.
inline constexpr std::size_t kLargestTextFile = 1024 * 1024;

// Whether a new file can be made in folder: tried, as permissions alone do
// not tell (read-only mounts, access lists). Each platform's own file.
bool folderTakesNewFiles(const std::filesystem::path& folder);

// Throws CliError (bad input) when the file is missing, unreadable or larger
// than `largest` bytes.
// Each platform's own file: opened without waiting, judged by what was opened.
std::string readTextFile(const std::filesystem::path& path, std::size_t largest = kLargestTextFile);

} // namespace nv::cli
