#pragma once
// nv820's command line as a function, so tests run it in-process.

#include <ostream>
#include <string>
#include <vector>

namespace nv::cli {

// args without the program name. terminal: whether err is a terminal.
int runCli(const std::vector<std::string>& args, std::ostream& out, std::ostream& err, bool terminal);

} // namespace nv::cli
