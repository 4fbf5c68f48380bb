#pragma once
// A unit's port as the user names it on the command line: "COM3" (also
// "com3", "COM 3"), which resolves through the ports folder as in the
// window, or a device path such as /dev/serial/by-id/usb-.... Either is
// resolved once, here, to the device file every step of the operation uses.

#include "link/comm_error.h"

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace nv::cli {

struct PortTarget {
    std::string label;        // as the user named it
    std::string portsFolder;  // where its COM entry resolves
    int comIndex = 0;         // 0..15
    std::string device;       // the device file it leads to, as named
    std::string openPath;     // that device with every link resolved, once: what is opened
    std::string refusal;      // why it must not be opened (a ports folder whose links are not used)
};

// Throws CliError (bad input) for a name that is neither COM1..COM16 nor a path.
PortTarget portTarget(const std::string& name, const std::string& portsFolder);

// Several ports for one command; the same device twice is bad input.
std::vector<PortTarget> portTargets(const std::vector<std::string>& names, const std::string& portsFolder);

// The message for a device that is not there, saying what to do; nothing
// when it is there.
std::optional<std::string> missingDeviceText(const PortTarget& target);
// The message for a port that did not open (busy, not permitted, ...).
std::string openFailureText(const PortTarget& target, const ECommError& e);

} // namespace nv::cli
