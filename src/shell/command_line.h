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
    std::string error;     // an option we do not know; empty when all were understood
};

// args: the arguments after the program's name.
ShellOptions parseShellOptions(const std::vector<std::string>& args);

// The text --help prints.
std::string shellUsage(const std::string& portsFolder);

} // namespace nv
