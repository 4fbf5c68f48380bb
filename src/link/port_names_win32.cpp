// COM names on Windows are the system's own: "COM7" is the device itself,
// opened through its device path \\.\COM7. There is no ports folder, and no
// Linux device ever stands behind a name here.
#include "link/port_names.h"

#include <string_view>

namespace nv {

namespace {
constexpr std::string_view kDevicePrefix = "\\\\.\\";
} // namespace

std::string defaultPortsFolder() { return {}; }

PortDevice resolvePortDevice(const std::string& portName, const std::string& /*portsFolder*/) {
    if (portName.starts_with(kDevicePrefix)) return {portName.substr(kDevicePrefix.size()), {}};
    return {portName, {}};
}

std::string portDeviceName(const std::string& portName, const std::string& portsFolder) {
    return resolvePortDevice(portName, portsFolder).path;
}

} // namespace nv
