#pragma once
// The exit codes of nv820, and the error that carries one out of a command.

#include <stdexcept>
#include <string>

namespace nv::cli {

enum class ExitCode : int {
    Done = 0,
    Refused = 1,      // differences found, or the unit refused or did not keep the data
    BadInput = 2,     // a bad option, file or port name: nothing was touched
    LinkFailure = 3,  // the port could not be used, or the unit did not answer whole
};

inline int exitStatus(ExitCode code) { return static_cast<int>(code); }

// Thrown where a command cannot go on; the message says what to do.
class CliError : public std::runtime_error {
public:
    CliError(ExitCode code, const std::string& message) : std::runtime_error(message), m_code(code) {}
    ExitCode code() const { return m_code; }

private:
    ExitCode m_code;
};

} // namespace nv::cli
