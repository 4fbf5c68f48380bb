/*
 * Reads the window's own options from the arguments and builds the help text, whose last part
 * comes from the platform's platformUsage.
 */
#include "shell/command_line.h"

namespace nv {

ShellOptions parseShellOptions(const std::vector<std::string>& args) {
    ShellOptions options;
    // Every argument is checked. A known option after an unknown one is still set, and arguments
    // without a leading double dash are left alone.
    for (const std::string& arg : args) {
        if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--version") {
            options.version = true;
        } else if (arg == "--s29") {
            options.s29 = true;
        } else if (arg == "--start-in-documents") {
            options.startInDocuments = true;
        } else if (arg.rfind("--", 0) == 0 && options.error.empty()) {
            // Qt's options take one dash; a double-dash one is a typing mistake
            // that should not start the window as if nothing was asked.
            options.error = "unknown option " + arg;
        }
    }
    return options;
}

// portsFolder is handed on unchanged to platformUsage.
std::string shellUsage(const std::string& portsFolder) {
    return "Usage: nv820-zeda [--s29] [--start-in-documents] [Qt options]\n"
           "       nv820-zeda --help | --version\n"
           "\n"
           "Configures and programs the NV820 Zeda paging encoder over a serial port.\n"
           "\n"
           "Options:\n"
           "  --s29        show \"Normal Mode\" and \"S29 Mode\" in the System menu\n"
           "               (switching to S29 Mode still asks for its password)\n"
           "  --start-in-documents\n"
           "               work in the folder NV820 Zeda in your Documents (made when\n"
           "               missing), where NV8202485E.ini is kept; the menu entry uses it\n"
           "  --version    print the version and exit\n"
           "  -h, --help   print this text and exit\n"
           "\n" +
           platformUsage(portsFolder);
}

} // namespace nv
