// Windows: COM names are the system's own. The Device Manager gives each
// adapter its number, so there is no ports folder to write; what the system
// says a name leads to (QueryDosDevice: \Device\VCP0 for an FTDI adapter,
// \Device\Serial0 for a built-in port) stands in for the device's names, and
// access is not granted by group membership, so a refused open needs no
// advice beyond the message. There are no hot-plug notices either: the port
// label looks at its name again every two seconds, which finds a new adapter.
#include "link/serial_devices.h"

#include "common/wide_text_win32.h"
#include "link/port_names.h"

namespace nv {

namespace {

constexpr int kHighestComNumber = 256;

const char* const kNoPortsFolder =
    "Windows gives each adapter its COM number: change it in the Device Manager, under \"Ports (COM & LPT)\", "
    "in the port's Properties (Port Settings, Advanced).";

// What the system maps the name to, "" when the name is not there.
std::string dosDeviceOf(const std::string& portName) {
    wchar_t target[512] = {};
    if (QueryDosDeviceW(wideFromUtf8(portName).c_str(), target, sizeof target / sizeof target[0]) == 0) return {};
    return utf8FromWide(target);
}

std::string devicePathOf(const std::string& portName) { return "\\\\.\\" + portName; }

std::optional<SerialDevice> presentDevice(const std::string& portName) {
    const std::string mapped = dosDeviceOf(portName);
    if (mapped.empty()) return std::nullopt;
    SerialDevice device;
    device.devnode = devicePathOf(portName);
    device.product = "serial port " + mapped;
    return device;
}

class SilentMonitor : public SerialDeviceMonitor {
public:
    int fd() const override { return -1; }
    bool takeChanges() override { return false; }
};

} // namespace

SerialDeviceListing listSerialDevices(const std::string& /*byIdFolder*/) {
    SerialDeviceListing listing;
    for (int number = 1; number <= kHighestComNumber; ++number)
        if (auto device = presentDevice("COM" + std::to_string(number))) listing.devices.push_back(*device);
    return listing;
}

std::optional<SerialDevice> describeNode(const std::string& path) {
    const std::string prefix = devicePathOf("");
    if (!path.starts_with(prefix)) return std::nullopt;
    return presentDevice(path.substr(prefix.size()));
}

// Windows gives the COM numbers itself: there is no ports folder.
std::string portsFolderProblem(const std::string& /*portsFolder*/) { return {}; }
std::string makePortsFolder(const std::string& /*portsFolder*/) { return {}; }

bool isSerialDevice(const std::string& path) { return path.starts_with(devicePathOf("")); }

DeviceAccess accessFromOpenError(int error) {
    switch (error) {
    case 0: return DeviceAccess::Free;
    // A COM port another program holds is refused as access denied.
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION: return DeviceAccess::Busy;
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return DeviceAccess::Missing;
    default: return DeviceAccess::Failed;
    }
}

DeviceAccess probeAccess(const std::string& devnode, int* error) {
    const HANDLE handle = CreateFileW(wideFromUtf8(devnode).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                      OPEN_EXISTING, 0, nullptr);
    const int code = handle == INVALID_HANDLE_VALUE ? static_cast<int>(GetLastError()) : 0;
    if (handle != INVALID_HANDLE_VALUE) CloseHandle(handle);
    if (error) *error = code;
    return accessFromOpenError(code);
}

void probeAccess(std::vector<SerialDevice>& devices) {
    for (auto& device : devices) device.access = probeAccess(device.devnode, &device.accessError);
}

std::string permissionAdvice(const std::string& /*devnode*/) { return {}; }

std::string openFailureAdvice(int /*systemError*/, const std::string& /*devicePath*/) { return {}; }

ComPortTarget resolveComPort(const std::string& portName, const std::string& /*portsFolder*/,
                             const std::vector<SerialDevice>& /*devices*/) {
    ComPortTarget target;
    target.portName = portName;
    target.number = comPortNumber(portName);
    target.state = PortEntryState::NoEntry;
    target.devicePath = devicePathOf(portName);
    target.device = presentDevice(portName);
    return target;
}

std::vector<std::string> comPortsLeadingTo(const SerialDevice& device, const std::string& portsFolder) {
    std::vector<std::string> names;
    for (const auto& target : resolveAllComPorts(portsFolder, {}))
        if (target.device && target.device->devnode == device.devnode) names.push_back(target.portName);
    return names;
}

std::string comNamesHeading(const std::string& /*portsFolder*/) {
    return "COM names (given by Windows; change them in the Device Manager):";
}

AssignResult assignComPort(const std::string& /*portName*/, const std::string& target,
                           const std::string& /*portsFolder*/, bool /*replaceExisting*/) {
    AssignResult result;
    result.linkTarget = target;
    result.outcome = AssignOutcome::Failed;
    result.message = kNoPortsFolder;
    return result;
}

std::string removeComPortEntry(const std::string& /*portName*/, const std::string& /*portsFolder*/) {
    return kNoPortsFolder;
}

std::unique_ptr<SerialDeviceMonitor> makeSerialDeviceMonitor(std::string* error) {
    if (error) *error = "Windows sends no notices the tool listens for; the list is looked at again instead.";
    return std::make_unique<SilentMonitor>();
}

} // namespace nv
