// The device-independent half on POSIX: COM resolution through the ports
// folder, access and permission checks, and the ports-folder links.
#include "link/serial_devices.h"

#include "link/port_names.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <grp.h>
#include <pwd.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace nv {

namespace fs = std::filesystem;

namespace {

constexpr int kComPortCount = 16;

// Unix98 pseudo-terminal slaves (/dev/pts/N) use majors 136..143.
bool isPseudoTerminalMajor(unsigned int major) { return major >= 136 && major <= 143; }

std::string canonicalOrEmpty(const fs::path& path) {
    std::error_code ec;
    const fs::path resolved = fs::canonical(path, ec);
    return ec ? std::string() : resolved.string();
}

const SerialDevice* findListed(const std::vector<SerialDevice>& devices, const std::string& devnode,
                               const std::string& linkText) {
    for (const auto& device : devices) {
        if (!devnode.empty() && device.devnode == devnode) return &device;
        if (!linkText.empty() && !device.byIdPath.empty() && device.byIdPath == linkText) return &device;
    }
    return nullptr;
}

std::string groupName(gid_t gid) {
    std::vector<char> buffer(16384);
    group entry{};
    group* found = nullptr;
    if (::getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found) != 0 || !found) return {};
    return found->gr_name;
}

bool processHasGroup(gid_t gid) {
    if (::getegid() == gid) return true;
    const int count = ::getgroups(0, nullptr);
    if (count <= 0) return false;
    std::vector<gid_t> groups(static_cast<std::size_t>(count));
    const int got = ::getgroups(count, groups.data());
    return got > 0 && std::find(groups.begin(), groups.begin() + got, gid) != groups.begin() + got;
}

// Whether the group database lists the user in the group, whatever this
// process was started with.
bool userListedInGroup(gid_t gid) {
    std::vector<char> buffer(16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found) return false;
    int count = 64;
    std::vector<gid_t> groups(static_cast<std::size_t>(count));
    if (::getgrouplist(found->pw_name, found->pw_gid, groups.data(), &count) < 0) {
        groups.resize(static_cast<std::size_t>(count));
        if (::getgrouplist(found->pw_name, found->pw_gid, groups.data(), &count) < 0) return false;
    }
    return std::find(groups.begin(), groups.begin() + count, gid) != groups.begin() + count;
}

} // namespace

std::optional<SerialDevice> describeNode(const std::string& path) {
    struct stat info{};
    if (::stat(path.c_str(), &info) != 0 || !S_ISCHR(info.st_mode)) return std::nullopt;
    SerialDevice device;
    const std::string canonical = canonicalOrEmpty(path);
    device.devnode = canonical.empty() ? path : canonical;
    device.pseudoTerminal = isPseudoTerminalMajor(major(info.st_rdev));
    return device;
}

DeviceAccess accessFromOpenError(int error) {
    switch (error) {
    case 0: return DeviceAccess::Free;
    case EACCES:
    case EPERM: return DeviceAccess::NoPermission;
    case EBUSY:
    case EWOULDBLOCK: return DeviceAccess::Busy;
    case ENOENT:
    case ENXIO:
    case ENODEV: return DeviceAccess::Missing;
    default: return DeviceAccess::Failed;
    }
}

DeviceAccess probeAccess(const std::string& devnode, int* error) {
    int failure = 0;
    const int fd = ::open(devnode.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        failure = errno;
    } else {
        // The serial port takes an flock for its exclusive access; a held
        // lock is another copy of this tool (or nv820) using the device.
        if (::flock(fd, LOCK_EX | LOCK_NB) != 0) failure = errno;
        ::close(fd);
    }
    if (error) *error = failure;
    return accessFromOpenError(failure);
}

void probeAccess(std::vector<SerialDevice>& devices) {
    for (auto& device : devices) device.access = probeAccess(device.devnode, &device.accessError);
}

std::string permissionAdvice(const std::string& devnode) {
    struct stat info{};
    if (::stat(devnode.c_str(), &info) != 0) return devnode + " is not there (unplugged?).";
    const std::string group = groupName(info.st_gid);
    if (group.empty() || info.st_gid == 0 || (info.st_mode & S_IRWXG) == 0) {
        return "Only the administrator may open " + devnode +
               ". Ask for access to it (on Debian, serial adapters belong to the group "
               "\"dialout\": sudo usermod -aG dialout $USER, then log out and in again).";
    }
    if (processHasGroup(info.st_gid)) {
        return "You are in the group \"" + group + "\" that owns " + devnode +
               ", but it does not let the group read and write. Ask the administrator for access.";
    }
    if (userListedInGroup(info.st_gid)) {
        return "You are in the group \"" + group + "\" that may open " + devnode +
               ", but this session began before you were added. Log out and in again "
               "(or restart the computer).";
    }
    return "Only members of the group \"" + group + "\" may open " + devnode +
           ". Add yourself to it with\n    sudo usermod -aG " + group +
           " $USER\nthen log out and in again.";
}

std::string openFailureAdvice(int systemError, const std::string& devicePath) {
    if (accessFromOpenError(systemError) != DeviceAccess::NoPermission) return {};
    // The device itself, not the ports-folder link that led to it.
    const std::string device = canonicalOrEmpty(devicePath);
    return permissionAdvice(device.empty() ? devicePath : device);
}

ComPortTarget resolveComPort(const std::string& portName, const std::string& portsFolder,
                             const std::vector<SerialDevice>& devices) {
    ComPortTarget target;
    target.portName = portName;
    target.number = comPortNumber(portName);

    std::error_code ec;
    const fs::path entry = fs::path(portsFolder) / portName;
    const fs::file_status own = portsFolder.empty() ? fs::file_status(fs::file_type::not_found)
                                                    : fs::symlink_status(entry, ec);
    if (ec || own.type() == fs::file_type::not_found) {
        target.state = PortEntryState::NoEntry;
        target.devicePath = resolvePortDevice(portName, "");
        if (const SerialDevice* listed = findListed(devices, target.devicePath, ""))
            target.device = *listed;
        else if (target.number == 0)
            target.device = describeNode(target.devicePath);
        // A /dev/ttyS node udev does not list has no UART behind it.
        return target;
    }

    target.entryPath = entry.string();
    switch (own.type()) {
    case fs::file_type::symlink: break;
    case fs::file_type::character:
        target.state = PortEntryState::DeviceNode;
        target.devicePath = target.entryPath;
        if (const SerialDevice* listed = findListed(devices, canonicalOrEmpty(entry), ""))
            target.device = *listed;
        else
            target.device = describeNode(target.entryPath);
        return target;
    case fs::file_type::regular: target.state = PortEntryState::RegularFile; return target;
    default: target.state = PortEntryState::OtherEntry; return target;
    }

    target.linkText = fs::read_symlink(entry, ec).string();
    const fs::file_status followed = fs::status(entry, ec);
    if (followed.type() == fs::file_type::not_found || ec) {
        const fs::path aimed = fs::path(target.linkText).is_absolute()
                                   ? fs::path(target.linkText)
                                   : fs::path(portsFolder) / target.linkText;
        target.state = aimed.lexically_normal().string().starts_with("/dev/") ? PortEntryState::LinkToMissingDevice
                                                                             : PortEntryState::DanglingLink;
        return target;
    }
    if (followed.type() != fs::file_type::character) {
        target.state = PortEntryState::LinkToNonDevice;
        return target;
    }
    target.state = PortEntryState::LinkToDevice;
    target.devicePath = canonicalOrEmpty(entry);
    if (const SerialDevice* listed = findListed(devices, target.devicePath, target.linkText))
        target.device = *listed;
    else
        target.device = describeNode(target.devicePath);
    return target;
}

std::vector<std::string> comPortsLeadingTo(const SerialDevice& device, const std::string& portsFolder) {
    std::vector<std::string> names;
    for (const auto& target : resolveAllComPorts(portsFolder, {device})) {
        const bool byNode = target.device && target.device->devnode == device.devnode;
        const bool byLink = !device.byIdPath.empty() && target.linkText == device.byIdPath;
        if (byNode || byLink) names.push_back(target.portName);
    }
    return names;
}

bool systemGivesComNumbers() { return false; }

std::string comNumberAdvice(bool devicesPresent) {
    if (!devicesPresent) return "Plug in the unit's serial adapter, then give it this number with Program > Serial Ports...";
    return "Program > Serial Ports... gives an adapter this number.";
}

std::string comNamesHeading(const std::string& portsFolder) { return "COM names (links in " + portsFolder + "):"; }

AssignResult assignComPort(const std::string& portName, const std::string& target,
                           const std::string& portsFolder, bool replaceExisting) {
    AssignResult result;
    result.linkTarget = target;
    if (comPortNumber(portName) < 1 || comPortNumber(portName) > kComPortCount) {
        result.message = "\"" + portName + "\" is not one of COM1 to COM16.";
        return result;
    }
    if (target.empty()) {
        result.message = "No device was chosen for " + portName + ".";
        return result;
    }
    std::error_code ec;
    fs::create_directories(portsFolder, ec);
    if (ec) {
        result.message = "Cannot create the ports folder " + portsFolder + ": " + ec.message();
        return result;
    }
    const fs::path entry = fs::path(portsFolder) / portName;
    const fs::file_status existing = fs::symlink_status(entry, ec);
    const bool exists = !ec && existing.type() != fs::file_type::not_found;
    if (exists && existing.type() == fs::file_type::directory) {
        result.message = entry.string() + " is a folder; move it away first. Nothing was changed.";
        return result;
    }
    if (exists && !replaceExisting) {
        result.outcome = AssignOutcome::EntryExists;
        result.message = comPortSummary(resolveComPort(portName, portsFolder, {})) +
                         ". Replace it with " + target + "?";
        return result;
    }
    if (!exists) {
        // Made in place: creating a link fails when the name was taken in the
        // meantime, so nothing is overwritten that was not asked about.
        fs::create_symlink(target, entry, ec);
        if (ec) {
            result.outcome = ec == std::errc::file_exists ? AssignOutcome::EntryExists : AssignOutcome::Failed;
            result.message = "Cannot write " + entry.string() + ": " + ec.message();
            return result;
        }
        result.outcome = AssignOutcome::Written;
        result.message = portName + " now leads to " + target + ".";
        return result;
    }
    const fs::path fresh = fs::path(portsFolder) / ("." + portName + ".new-" + std::to_string(::getpid()));
    fs::remove(fresh, ec);
    fs::create_symlink(target, fresh, ec);
    if (!ec) fs::rename(fresh, entry, ec);
    if (ec) {
        std::error_code ignored;
        fs::remove(fresh, ignored);
        result.message = "Cannot write " + entry.string() + ": " + ec.message() + ". Nothing was changed.";
        return result;
    }
    result.outcome = AssignOutcome::Written;
    result.message = portName + " now leads to " + target + ".";
    return result;
}

std::string removeComPortEntry(const std::string& portName, const std::string& portsFolder) {
    if (comPortNumber(portName) < 1 || comPortNumber(portName) > kComPortCount)
        return "\"" + portName + "\" is not one of COM1 to COM16.";
    std::error_code ec;
    const fs::path entry = fs::path(portsFolder) / portName;
    const fs::file_type type = fs::symlink_status(entry, ec).type();
    if (type == fs::file_type::not_found) return {};
    if (type != fs::file_type::symlink && type != fs::file_type::regular)
        return entry.string() + " is neither a link nor a plain file; it was left alone.";
    fs::remove(entry, ec);
    return ec ? "Cannot remove " + entry.string() + ": " + ec.message() : std::string();
}

} // namespace nv
