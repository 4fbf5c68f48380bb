// A Windows console: the arguments come from the wide command line (argv
// holds them in the ANSI code page, which loses a José's folder), the output
// is set to UTF-8, and the bars' cursor movements need the console's
// terminal mode, which consoles before Windows 10 do not have: there, and
// when the output goes to a file or a pipe, progress is plain lines.
#include "cli/console.h"

#include "common/wide_text_win32.h"

#include <shellapi.h>

namespace nv::cli {

std::vector<std::string> commandLineArguments(int /*argc*/, char** /*argv*/) {
    int count = 0;
    LPWSTR* wide = CommandLineToArgvW(GetCommandLineW(), &count);
    std::vector<std::string> args;
    if (wide == nullptr) return args;
    for (int i = 1; i < count; ++i) args.push_back(utf8FromWide(wide[i]));
    LocalFree(wide);
    return args;
}

bool prepareConsole() {
    SetConsoleOutputCP(CP_UTF8);
    const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    DWORD mode = 0;
    if (err == INVALID_HANDLE_VALUE || err == nullptr || !GetConsoleMode(err, &mode)) return false;
    return SetConsoleMode(err, mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING) != 0;
}

} // namespace nv::cli
