#pragma once
// A unit's port as the user names it on the command line: "COM3" (also
// "com3", "COM 3"), which resolves through the ports folder as in the
// window, or a device path such as /dev/serial/by-id/usb-..., which gets a
// private ports folder of its own whose COM1 leads there, so the core's
// connection, which knows only COM entries, reaches it.

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace nv::cli {

class PrivatePortsFolder;

struct PortTarget {
    std::string label;        // as the user named it
    std::string portsFolder;  // where its COM entry resolves
    int comIndex = 0;         // 0..15
    std::string device;       // the device file it leads to
    std::shared_ptr<PrivatePortsFolder> privateFolder;  // for a device path
};

// Throws CliError (bad input) for a name that is neither COM1..COM16 nor a path.
PortTarget portTarget(const std::string& name, const std::string& portsFolder);

// Several ports for one command; the same device twice is bad input.
std::vector<PortTarget> portTargets(const std::vector<std::string>& names, const std::string& portsFolder);

// Why the port cannot be used now (missing, busy, not permitted), as a
// message that says what to do; nothing when it opens. Opens and closes it.
std::optional<std::string> portProblem(const PortTarget& target);

} // namespace nv::cli
