// nv820: the command-line tool on the same core as the window.

#include "cli/cli_app.h"
#include "cli/console.h"
#include "cli/interrupts.h"

#include <iostream>

int main(int argc, char** argv) {
    const bool terminal = nv::cli::prepareConsole();
    nv::cli::installInterruptHandling();
    return nv::cli::runCli(nv::cli::commandLineArguments(argc, argv), std::cout, std::cerr, terminal);
}
