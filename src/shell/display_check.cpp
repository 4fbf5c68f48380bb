/*
 * Checks the environment for a non-empty display, Wayland display or Qt platform name before any
 * window is shown, and reads this process's own environment variables.
 */
#include "shell/display_check.h"

#include <cstdlib>

namespace nv {

bool displayAvailable(const EnvironmentLookup& environment, bool needsDisplayServer) {
    if (!needsDisplayServer) return true;
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}) {
        const auto value = environment(name);
        // A variable that is set but empty counts as absent.
        if (value && !value->empty()) return true;
    }
    return false;
}

std::optional<std::string> processEnvironment(const char* name) {
    const char* value = std::getenv(name);
    if (value == nullptr) return std::nullopt;
    return std::string(value);
}

} // namespace nv
