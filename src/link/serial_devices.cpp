// What every platform says of a serial device and a COM name in the same
// words: titles, access states and one-line summaries.
#include "link/serial_devices.h"

#include "link/port_names.h"

#include <cstdlib>
#include <string_view>

namespace nv {

namespace {

// resolveAllComPorts lists COM1 through COM16.
constexpr int kComPortCount = 16;

std::string displayName(const ComPortTarget& target) { return comDisplayName(target.portName); }

} // namespace

int comPortNumber(const std::string& portName) {
    constexpr std::string_view prefix = "COM";
    // Only "COM" followed by one to four characters passes, so "COM" alone and "COM12345" give 0.
    if (portName.size() <= prefix.size() || portName.size() > prefix.size() + 4 ||
        portName.compare(0, prefix.size(), prefix) != 0)
        return 0;
    const std::string digits = portName.substr(prefix.size());
    // Digits only: "COM3a" gives 0, "COM0003" gives 3, and "COM0" passes here but yields 0.
    if (digits.find_first_not_of("0123456789") != std::string::npos) return 0;
    return std::atoi(digits.c_str());
}

std::string comDisplayName(const std::string& portName) {
    const int number = comPortNumber(portName);
    // "COM3" becomes "COM 3"; "COM0" and "/dev/ttyUSB0" come back unchanged.
    return number > 0 ? "COM " + std::to_string(number) : portName;
}

std::string deviceTitle(const SerialDevice& device) {
    // The friendly name wins, then the USB names, then the system's product name, then wording
    // taken from the node alone.
    if (!device.friendlyName.empty()) return device.friendlyName;
    if (device.usb) {
        if (!device.product.empty()) {
            // Some adapters repeat their maker at the start of the product name.
            if (device.manufacturer.empty() || device.product.starts_with(device.manufacturer))
                return device.product;
            return device.manufacturer + " " + device.product;
        }
        if (!device.manufacturer.empty()) return device.manufacturer + " USB serial device";
        // With neither name known, the ids stand in: "USB serial device 0403:6001".
        return "USB serial device " + device.vendorId + ":" + device.productId;
    }
    // The name the system itself gives a port (Windows' device name).
    if (!device.product.empty()) return device.product;
    if (device.pseudoTerminal) return "simulated or virtual port";
    if (device.devnode.starts_with("/dev/ttyS")) return "built-in serial port (no USB names)";
    return "serial device (no USB names)";
}

std::string describeDevice(const SerialDevice& device) { return deviceTitle(device) + ", " + device.devnode; }

std::string accessText(DeviceAccess access) {
    switch (access) {
    case DeviceAccess::Unknown: return "not checked";
    case DeviceAccess::Free: return "free";
    case DeviceAccess::Busy: return "busy (another program has it open)";
    case DeviceAccess::NoPermission: return "no permission";
    case DeviceAccess::Missing: return "unplugged";
    case DeviceAccess::Failed: return "cannot be opened";
    }
    // Reached only for a value outside the enumerators, such as one cast from an int.
    return "not checked";
}

std::string preferredLinkTarget(const SerialDevice& device) {
    return device.byIdPath.empty() ? device.devnode : device.byIdPath;
}

bool ComPortTarget::badEntry() const {
    switch (state) {
    case PortEntryState::DanglingLink:
    case PortEntryState::LinkToNonDevice:
    case PortEntryState::RegularFile:
    // LinkToMissingDevice is not counted here; absentDeviceReason takes it up on its own.
    case PortEntryState::OtherEntry: return true;
    default: return false;
    }
}

std::string comPortSummary(const ComPortTarget& target) {
    const std::string name = displayName(target) + ": ";
    // The folder problem overrides the entry's state, since the entry is then not used.
    if (!target.folderProblem.empty()) return name + target.folderProblem;
    switch (target.state) {
    case PortEntryState::NoEntry:
    case PortEntryState::LinkToDevice:
    case PortEntryState::DeviceNode:
        // These three states read the same: the device when one is present, otherwise nothing
        // connected.
        if (target.device) return name + describeDevice(*target.device);
        return name + "nothing connected";
    case PortEntryState::LinkToMissingDevice:
        return name + "not plugged in (" + target.linkText + ")";
    case PortEntryState::DanglingLink:
        return name + "the ports-folder link leads nowhere (" + target.linkText + ")";
    case PortEntryState::LinkToNonDevice:
        return name + "the ports-folder link leads to " + target.linkText + ", which is no serial device";
    case PortEntryState::RegularFile:
        return name + "the ports-folder entry is a plain file, not a link (" + target.entryPath + ")";
    case PortEntryState::OtherEntry:
        return name + "the ports-folder entry is no link (" + target.entryPath + ")";
    }
    // Reached only for a state outside the enumerators.
    return name + "nothing connected";
}

std::string absentDeviceReason(int systemError, const std::string& portName, const std::string& portsFolder) {
    // Resolved without a device listing.
    const ComPortTarget target = resolveComPort(portName, portsFolder, {});
    const bool absent = accessFromOpenError(systemError) == DeviceAccess::Missing ||
                        target.state == PortEntryState::LinkToMissingDevice;
    // A summary is given only when the open error or the link says the device is missing, or the
    // entry is bad; any other failure, such as a refused permission, gives "".
    return absent || target.badEntry() ? comPortSummary(target) : std::string();
}

std::vector<ComPortTarget> resolveAllComPorts(const std::string& portsFolder,
                                              const std::vector<SerialDevice>& devices) {
    std::vector<ComPortTarget> targets;
    // Index 0 to 15, giving "COM1" to "COM16" in that order.
    for (int index = 0; index < kComPortCount; ++index)
        targets.push_back(resolveComPort(portNameForIndex(index), portsFolder, devices));
    return targets;
}

} // namespace nv
