#include "cli/help_texts.h"

namespace nv::cli::help {

const char* const kOnePort = "The unit's port: COM1..COM256 as the Device Manager numbers it (also \\\\.\\COM12)";
const char* const kSeveralPorts =
    "A unit's port: COM1..COM256 as the Device Manager numbers it (also \\\\.\\COM12); repeat for several units";
const char* const kBackupDir = "Where the backups go (default %LOCALAPPDATA%\\NV820 Zeda\\backups)";

// Windows gives every port its COM name itself: there is no folder to name.
CLI::Option* addPortsDirOption(CLI::App&, std::string&) { return nullptr; }

} // namespace nv::cli::help
