#include "shell/command_line.h"

#include <windows.h>

#include <cstdio>

namespace nv {

std::string platformUsage(const std::string& /*portsFolder*/) {
    return "Serial ports: \"COM 1\" to \"COM 16\" are Windows' own COM ports. The Device\n"
           "Manager shows each adapter's number under \"Ports (COM & LPT)\" and changes it\n"
           "in the port's Properties (Port Settings, Advanced).\n"
           "\n"
           "The register settings file NV8202485E.ini is kept in the folder the program\n"
           "starts in: the Start menu entry starts it in Documents\\NV820 Zeda.\n"
           "\n"
           "With --s29, from a Command Prompt:\n"
           "  \"C:\\Program Files\\NV820 Zeda\\nv820-zeda.exe\" --s29\n";
}

void useStartingConsole() {
    // Output already led somewhere (a file, a pipe) stays there.
    const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
    if (out != nullptr && out != INVALID_HANDLE_VALUE && GetFileType(out) != FILE_TYPE_UNKNOWN) return;
    if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
    // Reopened in place: the streams stay the ones every printf writes to.
    if (std::freopen("CONOUT$", "w", stdout) == nullptr) return;
    std::freopen("CONOUT$", "w", stderr);
}

} // namespace nv
