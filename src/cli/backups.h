#pragma once
// Where write keeps what each unit held before it was written over:
// ${XDG_DATA_HOME:-~/.local/share}/nv820-zeda/backups (on Windows
// %LOCALAPPDATA%\NV820 Zeda\backups), one table file per
// unit and write, named after the port and the time (UTC), e.g.
// COM3-20261212T204107Z.tbl.

#include <chrono>
#include <filesystem>
#include <string>

namespace nv::cli {

// Throws CliError (bad input) when no home folder is known.
std::filesystem::path defaultBackupFolder();

// Creates the folder if need be, of mode 0700; throws CliError (bad input)
// when it cannot, or when it belongs to another user. Each backup is 0600.
void prepareBackupFolder(const std::filesystem::path& folder);

// A name in folder no file has yet, for this port at this time.
std::filesystem::path backupPath(const std::filesystem::path& folder, const std::string& portLabel,
                                 std::chrono::system_clock::time_point when);

} // namespace nv::cli
