#pragma once
// What nv820 needs from the console it runs in, one file per platform: the
// arguments as UTF-8, and whether the error output is a terminal that takes
// the progress bars' cursor movements.

#include <string>
#include <vector>

namespace nv::cli {

// The arguments after the program's name, in UTF-8.
std::vector<std::string> commandLineArguments(int argc, char** argv);

// Readies the console for UTF-8 text and, where it is a terminal, the
// progress bars; true when the error output is such a terminal.
bool prepareConsole();

} // namespace nv::cli
