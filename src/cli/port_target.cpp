/*
 * Turns a port as typed on the command line into a PortTarget on POSIX systems, and words the
 * messages for a port that is missing or does not open. A COM name is turned into its index and
 * resolved through the ports folder, while any name with a slash is taken as a device path. In
 * both cases openPath is fixed once, with every link followed. portTargets builds several targets
 * and refuses two that share a label or end at the same device.
 */
#include "cli/port_target.h"

#include "cli/exit_code.h"
#include "link/comm_port.h"
#include "link/connection.h"
#include "link/port_names.h"
#include "link/serial_devices.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace nv::cli {

namespace fs = std::filesystem;

namespace {

// 0..15 for "COM1".."COM16" (any case, a blank allowed before the number).
std::optional<int> comIndex(const std::string& name) {
    // Examples: "com3" gives 2 and "COM 16" gives 15, while "COM03" (leading zero), "COM123"
    // (three digits) and "COM17" (above 16) give nothing.
    if (name.size() < 4) return std::nullopt;
    for (std::size_t i = 0; i < 3; ++i)
        if (std::toupper(static_cast<unsigned char>(name[i])) != "COM"[i]) return std::nullopt;
    std::string digits = name.substr(3);
    if (!digits.empty() && digits.front() == ' ') digits.erase(0, 1);
    if (digits.empty() || digits.size() > 2 || digits.front() == '0') return std::nullopt;
    for (const char c : digits)
        if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    const int n = std::atoi(digits.c_str());
    if (n < 1 || n > 16) return std::nullopt;
    return n - 1;
}

// The device file a name leads to now, every link followed; the name itself
// when it leads nowhere (the open then says so).
std::string resolvedOnce(const std::string& device) {
    std::error_code ec;
    const fs::path target = fs::canonical(device, ec);
    // On any error, such as a dangling link, the name is kept as given, so the open reports the
    // failure.
    return ec ? device : target.string();
}

} // namespace

PortTarget portTarget(const std::string& name, const std::string& portsFolder) {
    PortTarget target;
    target.label = name;
    if (const auto index = comIndex(name)) {
        target.portsFolder = portsFolder;
        target.comIndex = *index;
        target.label = portNameForIndex(*index);
        PortDevice resolved = resolvePortDevice(target.label, portsFolder);
        target.device = resolved.path;
        target.refusal = std::move(resolved.refusal);
        target.openPath = resolvedOnce(target.device);
        return target;
    }
    // A name with no slash that is not a COM name is refused. One with a slash is taken as a path,
    // with comIndex left at 0 and no refusal.
    if (name.find('/') == std::string::npos)
        throw CliError(ExitCode::BadInput, "\"" + name + "\" is no port: name one of COM1 to COM16, or a device such as /dev/ttyUSB0");
    target.portsFolder = portsFolder;
    target.comIndex = 0;
    target.device = name;
    target.openPath = resolvedOnce(name);
    return target;
}

std::vector<PortTarget> portTargets(const std::vector<std::string>& names, const std::string& portsFolder) {
    std::vector<PortTarget> targets;
    std::vector<fs::path> devices;
    for (const std::string& name : names) {
        PortTarget t = portTarget(name, portsFolder);
        std::error_code ec;
        // weakly_canonical follows the links of whatever part exists, so a COM entry leading to
        // /dev/ttyUSB0 compares equal to /dev/ttyUSB0 named directly. When it fails, only the
        // labels are compared.
        const fs::path device = fs::weakly_canonical(t.device, ec);
        for (std::size_t i = 0; i < targets.size(); ++i) {
            if (targets[i].label == t.label || (!ec && devices[i] == device))
                throw CliError(ExitCode::BadInput, t.label + " is named twice (" + targets[i].label + " leads to the same device " +
                                                       t.device + "): name each unit's port once");
        }
        targets.push_back(std::move(t));
        // An empty path is stored for a failed resolution, so devices stays index-aligned with
        // targets.
        devices.push_back(ec ? fs::path() : device);
    }
    return targets;
}

namespace {
std::string whereText(const PortTarget& target) {
    return target.label == target.device ? target.label : target.label + " (" + target.device + ")";
}
} // namespace

std::optional<std::string> missingDeviceText(const PortTarget& target) {
    std::error_code ec;
    // An error while checking also counts as missing, so the message is given then too. The
    // suggested link goes into the target's ports folder, or into the default one when none was
    // set.
    if (fs::exists(target.device, ec)) return std::nullopt;
    return whereText(target) + ": no such device. Check the cable or adapter, or point the COM entry at it: ln -sf /dev/ttyUSB0 " +
           (fs::path(target.portsFolder.empty() ? defaultPortsFolder() : target.portsFolder) / target.label).string() +
           " (nv820 ports lists what is there)";
}

std::string openFailureText(const PortTarget& target, const ECommError& e) {
    const int error = static_cast<int>(e.SystemError);
    if (error == EBUSY || error == EWOULDBLOCK)
        return whereText(target) + ": busy, another program holds it. Close that program (or the other nv820) and try again";
    if (error == EACCES || error == EPERM) return whereText(target) + ": no permission. " + permissionAdvice(target.device);
    return whereText(target) + ": cannot be opened (" + std::string(std::strerror(error)) + ")";
}

} // namespace nv::cli
