#pragma once
// Table files for the command line: opened exactly as the window's Open
// does, after checks the window leaves out, because a script should not
// program a unit from a file that is not whole; saved by the window's Save.

#include "cli/output_files.h"
#include "common/file_replacement.h"
#include "config/unit_image.h"

#include <filesystem>
#include <ostream>

namespace nv::cli {

// "-" for a table: the standard input (to read) or output (to write).
inline constexpr const char* kStandardStream = "-";

// Throws CliError (bad input) for a missing or unreadable file, one that is
// not 4116 bytes long, or one whose model record does not name this model or
// whose sum does not match its configuration block (the file was damaged).
UnitImage loadTable(const std::filesystem::path& path);

// The table's 4116 bytes, as Save writes them, to out (the standard output).
void writeTableTo(UnitImage& image, std::ostream& out);

// Throws CliError (bad input) when the file cannot be written; an older file
// of that name is then left as it was.
void saveTable(UnitImage& image, const std::filesystem::path& path, unsigned newFileMode = kOrdinaryFileMode,
               Existing existing = Existing::Replace);

} // namespace nv::cli
