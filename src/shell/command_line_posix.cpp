/*
 * The POSIX part of the help text, naming where the COM ports lead and the display the window
 * needs; there is no console to attach.
 */
#include "shell/command_line.h"

namespace nv {

std::string platformUsage(const std::string& portsFolder) {
    return "Serial ports: \"COM 1\" to \"COM 16\" lead to the links COM1..COM16 in\n"
           "  " + portsFolder + "\n"
           "(Program > Serial Ports... writes them), otherwise to /dev/ttyS0../dev/ttyS15.\n"
           "\n"
           "Needs a display; without one: xvfb-run -a nv820-zeda\n";
}

void useStartingConsole() {}

} // namespace nv
