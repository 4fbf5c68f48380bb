// COM names on POSIX: a link in the user's ports folder, or the PC's own
// serial port /dev/ttyS<n-1>.
#include "link/port_names.h"

#include "common/home_folder.h"
#include "link/serial_devices.h"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string_view>
#include <system_error>

namespace nv {

std::string defaultPortsFolder() {
    // A relative XDG_CONFIG_HOME would make the folder depend on where the
    // program was started; like every XDG program, it is not used then.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/')
        return (std::filesystem::path(xdg) / "nv820-zeda" / "ports").string();
    // Never a shared folder such as /tmp, where anyone could plant COM links.
    const std::optional<std::filesystem::path> home = homeFolder();
    if (!home) return {};
    return (*home / ".config" / "nv820-zeda" / "ports").string();
}

PortDevice resolvePortDevice(const std::string& portName, const std::string& portsFolder) {
    std::error_code ec;
    // A name with a folder in it is a path, whatever the ports folder holds.
    const bool plainName = portName.find('/') == std::string::npos;
    const auto entry = std::filesystem::path(portsFolder) / portName;
    if (!portsFolder.empty() && plainName &&
        std::filesystem::symlink_status(entry, ec).type() != std::filesystem::file_type::not_found && !ec)
        return {entry.string(), portsFolderProblem(portsFolder)};
    constexpr std::string_view prefix = "COM";
    if (portName.size() > prefix.size() && portName.compare(0, prefix.size(), prefix) == 0) {
        const std::string digits = portName.substr(prefix.size());
        if (digits.find_first_not_of("0123456789") == std::string::npos) {
            const int n = std::atoi(digits.c_str());
            if (n >= 1) return {"/dev/ttyS" + std::to_string(n - 1), {}};
        }
    }
    return {portName, {}};
}

std::string portDeviceName(const std::string& portName, const std::string& portsFolder) {
    const std::string device = resolvePortDevice(portName, portsFolder).path;
    // A ports-folder entry is named by what it leads to, as the user made it.
    std::error_code failed;
    const auto target = std::filesystem::canonical(device, failed);
    return failed ? device : target.string();
}

} // namespace nv
