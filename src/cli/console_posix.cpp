/*
 * Arguments are taken as already UTF-8, and the progress bars are used only when standard error is
 * a terminal.
 */
#include "cli/console.h"

#include <unistd.h>

namespace nv::cli {

std::vector<std::string> commandLineArguments(int argc, char** argv) { return {argv + 1, argv + argc}; }

bool prepareConsole() { return isatty(STDERR_FILENO) == 1; }

} // namespace nv::cli
