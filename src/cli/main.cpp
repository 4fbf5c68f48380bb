// nv820: the command-line tool on the same core as the window.

#include "cli/cli_app.h"
#include "cli/interrupts.h"

#include <iostream>
#include <unistd.h>

int main(int argc, char** argv) {
    nv::cli::installInterruptHandling();
    std::vector<std::string> args(argv + 1, argv + argc);
    return nv::cli::runCli(args, std::cout, std::cerr, isatty(STDERR_FILENO) == 1);
}
