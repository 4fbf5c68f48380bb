#pragma once
// Qt aborts the process when it cannot reach a display. On desktops that
// need a display server the environment tells in advance, so the program can
// say so plainly and exit instead.

#include <functional>
#include <optional>
#include <string>

namespace nv {

using EnvironmentLookup = std::function<std::optional<std::string>(const char* name)>;

// Whether a window can be shown: on a display-server desktop, a display or a
// chosen Qt platform must be named in the environment; elsewhere always true.
bool displayAvailable(const EnvironmentLookup& environment, bool needsDisplayServer);

// The environment of this process.
std::optional<std::string> processEnvironment(const char* name);

} // namespace nv
