/*
 * Gives the POSIX wording of the help texts that differ by platform, and adds the --ports-dir
 * option, which only this platform has.
 */
#include "cli/help_texts.h"

#include "cli/name_option.h"

#include <CLI/CLI.hpp>

namespace nv::cli::help {

const char* const kOnePort = "The unit's port: COM1..COM16 or a device path";
const char* const kSeveralPorts = "A unit's port: COM1..COM16 or a device path; repeat for several units";
const char* const kBackupDir = "Where the backups go (default ~/.local/share/nv820-zeda/backups)";

CLI::Option* addPortsDirOption(CLI::App& app, std::string& portsDir) {
    // The option writes into the caller's portsDir, refuses an empty folder name through
    // nonEmptyName, and shows DIR as its placeholder in the help.
    return app
        .add_option("--ports-dir", portsDir,
                    "Where COM1..COM16 resolve (default ~/.config/nv820-zeda/ports, then /dev/ttyS0..15)")
        ->check(nonEmptyName())
        ->option_text("DIR");
}

} // namespace nv::cli::help
