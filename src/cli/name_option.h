#pragma once
// Every option and argument that names a file or folder refuses an empty
// name on the command line: "--log $LOG" with LOG unset would otherwise
// program units with no record, or put backups in the default folder.

#include <CLI/CLI.hpp>

#include <string>

namespace nv::cli {

inline CLI::Validator nonEmptyName() {
    return CLI::Validator(
        [](std::string& name) -> std::string {
            return name.empty() ? "the name is empty (an unset shell variable?); give a file or folder name, nothing was touched"
                                : std::string();
        },
        "");
}

} // namespace nv::cli
