#pragma once
// Table files for the command line: opened exactly as the window's Open
// does, after checks the window leaves out, because a script should not
// program a unit from a file that is not whole; saved by the window's Save.

#include "common/file_replacement.h"
#include "config/unit_image.h"

#include <filesystem>

namespace nv::cli {

// Throws CliError (bad input) for a missing or unreadable file, one that is
// not 4116 bytes long, or one whose model record does not name this model or
// whose sum does not match its configuration block (the file was damaged).
UnitImage loadTable(const std::filesystem::path& path);

// Throws CliError (bad input) when the file cannot be written; an older file
// of that name is then left as it was.
void saveTable(UnitImage& image, const std::filesystem::path& path, unsigned newFileMode = kOrdinaryFileMode);

} // namespace nv::cli
