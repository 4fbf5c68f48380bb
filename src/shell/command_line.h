#pragma once
// The window's own command-line options. Anything else that starts with a
// single dash is Qt's (-platform, -style, -geometry ...) and is left to it.

#include <string>
#include <vector>

namespace nv {

struct ShellOptions {
    bool help = false;
    bool version = false;
    bool s29 = false;      // show the mode switches "Normal Mode" and "S29 Mode"
    bool startInDocuments = false;  // work in the user's Documents/NV820 Zeda (work_folder.h)
    std::string error;     // an option we do not know; empty when all were understood
};

// args: the arguments after the program's name.
ShellOptions parseShellOptions(const std::vector<std::string>& args);

// The text --help prints.
std::string shellUsage(const std::string& portsFolder);

// Its part that holds on this platform only: where the COM names lead, where
// the settings are kept, how to start with --s29 (command_line_posix.cpp,
// command_line_win32.cpp).
std::string platformUsage(const std::string& portsFolder);

// Where --help and a wrong option are printed: a Windows program with a
// window has no console of its own, so it writes to the one it was started
// from, if any. Nothing to do elsewhere.
void useStartingConsole();

} // namespace nv
