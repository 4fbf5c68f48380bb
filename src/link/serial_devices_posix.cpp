// The device-independent half on POSIX: COM resolution through the ports
// folder, access and permission checks, and the ports-folder links.
#include "link/serial_devices.h"

#include "common/link_placement.h"
#include "common/path_walk.h"

#include "link/port_names.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstdio>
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

// Resolves every link and "." or ".." on the way and returns "" when any step fails (a link whose
// target is gone, say). Callers then fall back to the path as they were given it.
std::string canonicalOrEmpty(const fs::path& path) {
    std::error_code ec;
    const fs::path resolved = fs::canonical(path, ec);
    return ec ? std::string() : resolved.string();
}

// The node is tried before the by-id link text, and the first device in vector order that matches
// wins. An empty key never matches, so empty strings cannot pair a device with nothing. The
// returned pointer points into the caller's vector, so it lasts only as long as that vector is
// left unchanged.
const SerialDevice* findListed(const std::vector<SerialDevice>& devices, const std::string& devnode,
                               const std::string& linkText) {
    for (const auto& device : devices) {
        if (!devnode.empty() && device.devnode == devnode) return &device;
        if (!linkText.empty() && !device.byIdPath.empty() && device.byIdPath == linkText) return &device;
    }
    return nullptr;
}

// Uses the reentrant lookup with a fixed 16384-byte buffer. Any nonzero return (including an entry
// too big for the buffer) or an unknown gid gives "", and permissionAdvice treats "" as "only the
// administrator".
std::string groupName(gid_t gid) {
    std::vector<char> buffer(16384);
    group entry{};
    group* found = nullptr;
    if (::getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found) != 0 || !found) return {};
    return found->gr_name;
}

// Asks about this process's own credentials, the effective gid and then the supplementary groups,
// since those are what the kernel checks on open. The first getgroups call only counts them.
bool processHasGroup(gid_t gid) {
    if (::getegid() == gid) return true;
    const int count = ::getgroups(0, nullptr);
    if (count <= 0) return false;
    std::vector<gid_t> groups(static_cast<std::size_t>(count));
    // Fewer entries than counted may come back, so only the first got of them are searched.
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
    // 64 slots is a first guess. When the user has more groups, getgrouplist returns -1 and sets
    // count to the number it needs, so the vector is grown and the call is made once more.
    int count = 64;
    std::vector<gid_t> groups(static_cast<std::size_t>(count));
    if (::getgrouplist(found->pw_name, found->pw_gid, groups.data(), &count) < 0) {
        groups.resize(static_cast<std::size_t>(count));
        if (::getgrouplist(found->pw_name, found->pw_gid, groups.data(), &count) < 0) return false;
    }
    // The list includes the user's primary group, pw_gid, and only its first count entries are
    // valid.
    return std::find(groups.begin(), groups.begin() + count, gid) != groups.begin() + count;
}

// Whether the kernel's own lock table shows an flock on the node: what a
// serial port of this tool (or nv820-sim, or most serial programs) holds.
// Read from the table, so nothing opens the device to find out.
bool flockHeldOn(const struct stat& node) {
    // "e" opens with close-on-exec. With no readable lock table the node counts as unlocked, so
    // probeAccess can report a held port as Free.
    std::FILE* locks = std::fopen("/proc/locks", "re");
    if (locks == nullptr) return false;
    char line[512];
    bool held = false;
    // Stops at the first FLOCK line whose device and inode match the node's; POSIX and OFD lock
    // lines are skipped.
    while (!held && std::fgets(line, sizeof line, locks) != nullptr) {
        char kind[16] = {};
        unsigned int fsMajor = 0;
        unsigned int fsMinor = 0;
        unsigned long long inode = 0;
        // "1: FLOCK  ADVISORY  WRITE 4242 00:05:1234 0 EOF"
        if (std::sscanf(line, "%*[^:]: %15s %*s %*s %*d %x:%x:%llu", kind, &fsMajor, &fsMinor, &inode) == 4)
            held = std::strcmp(kind, "FLOCK") == 0 && makedev(fsMajor, fsMinor) == node.st_dev && inode == node.st_ino;
    }
    std::fclose(locks);
    return held;
}

} // namespace

bool isSerialDeviceNumber(dev_t device) {
    // A pseudo-terminal is accepted by its major alone, with no sysfs lookup.
    if (isPseudoTerminalMajor(major(device))) return true;
    // The kernel's device model says which subsystem a character device
    // belongs to, and which driver serves it. The subsystem "tty" holds the
    // consoles, the virtual terminals, /dev/tty and /dev/ptmx too; only a
    // port with hardware behind it (a UART, a USB adapter) has a driver.
    const std::string node = "/sys/dev/char/" + std::to_string(major(device)) + ":" + std::to_string(minor(device));
    std::error_code ec;
    // The subsystem link ends in the subsystem's name, so only its last component is compared.
    const fs::path subsystem = fs::read_symlink(node + "/subsystem", ec);
    if (ec || subsystem.filename() != "tty") return false;
    return fs::is_symlink(fs::symlink_status(node + "/device/driver", ec)) && !ec;
}

// Returns "" when the folder can be used or does not exist: a missing folder has no links to
// distrust. Otherwise it returns a sentence for the user saying why the links are ignored.
std::string portsFolderProblem(const std::string& portsFolder) {
    struct stat info{};
    if (portsFolder.empty() || ::stat(portsFolder.c_str(), &info) != 0) return {};
    // Reached the way every file of the tool is: a link of another user on
    // the way could lead the name to a folder of theirs.
    std::string why;
    const Descriptor folder = openFolderByWalk(portsFolder, why);
    // fstat on the opened descriptor checks the folder actually reached, not whatever the name
    // leads to now.
    if (!folder.valid() || ::fstat(folder.get(), &info) != 0)
        return "the ports folder " + portsFolder + " cannot be used (" + why + "); its links are not used";
    // Only the effective user or root may own it.
    if (info.st_uid != ::geteuid() && info.st_uid != 0)
        return "the ports folder " + portsFolder + " belongs to another user; its links are not used";
    // A folder with mode 0775 fails here because of S_IWGRP, while 0755 passes.
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return "other users may change the ports folder " + portsFolder +
               "; its links are not used (chmod go-w " + portsFolder + ")";
    return {};
}

std::string makePortsFolder(const std::string& portsFolder) {
    const fs::path folder(portsFolder);
    std::error_code ec;
    // Errors from creating the parents are ignored: the mkdir below then fails and reports errno.
    if (folder.has_parent_path()) fs::create_directories(folder.parent_path(), ec);
    // EEXIST is accepted, so repeated calls succeed. An existing non-folder under that name is
    // caught by is_directory next.
    if (::mkdir(folder.c_str(), 0755) != 0 && errno != EEXIST)
        return "Cannot create the ports folder " + portsFolder + ": " + std::strerror(errno);
    if (!fs::is_directory(folder, ec)) return portsFolder + " is not a folder";
    return portsFolderProblem(portsFolder);
}

// stat follows links, so a ports-folder link counts as serial when its target is.
bool isSerialDevice(const std::string& path) {
    struct stat info{};
    return ::stat(path.c_str(), &info) == 0 && S_ISCHR(info.st_mode) && isSerialDeviceNumber(info.st_rdev);
}

// Only devnode and pseudoTerminal are filled in. The node is stored canonical so it compares equal
// to the device nodes in the udev listing.
std::optional<SerialDevice> describeNode(const std::string& path) {
    struct stat info{};
    if (::stat(path.c_str(), &info) != 0 || !S_ISCHR(info.st_mode) || !isSerialDeviceNumber(info.st_rdev))
        return std::nullopt;
    SerialDevice device;
    const std::string canonical = canonicalOrEmpty(path);
    device.devnode = canonical.empty() ? path : canonical;
    device.pseudoTerminal = isPseudoTerminalMajor(major(info.st_rdev));
    return device;
}

// Shared by probeAccess, which passes errno values from stat and faccessat (plus its own ENOTTY
// and EWOULDBLOCK), and by openFailureAdvice. Any code not listed, ENOTTY included, gives Failed.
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

// The checks run in order and the first failure wins. A missing node gives ENOENT and so Missing;
// a non-serial node gives ENOTTY and so Failed; no read and write permission gives EACCES and so
// NoPermission; a held flock gives EWOULDBLOCK and so Busy.
DeviceAccess probeAccess(const std::string& devnode, int* error) {
    // Opening a serial device can reset the board behind it (DTR rises), so
    // its state is read from the node and the kernel's tables instead.
    int failure = 0;
    struct stat node{};
    if (::stat(devnode.c_str(), &node) != 0) {
        failure = errno;
    } else if (!S_ISCHR(node.st_mode) || !isSerialDeviceNumber(node.st_rdev)) {
        failure = ENOTTY;
    } else if (::faccessat(AT_FDCWD, devnode.c_str(), R_OK | W_OK, AT_EACCESS) != 0) {
        failure = errno;
    } else if (flockHeldOn(node)) {
        failure = EWOULDBLOCK;
    }
    // error may be null; when nothing failed it is set to 0, which maps to Free.
    if (error) *error = failure;
    return accessFromOpenError(failure);
}

void probeAccess(std::vector<SerialDevice>& devices) {
    // Fills access and accessError of each device in place.
    for (auto& device : devices) device.access = probeAccess(device.devnode, &device.accessError);
}

// Picks one message in order: node missing; group unknown, root's group or without group bits,
// then only the administrator; process already in the group, then the mode is at fault; user
// listed but process not, then the session is older than the membership; else how to join.
std::string permissionAdvice(const std::string& devnode) {
    struct stat info{};
    if (::stat(devnode.c_str(), &info) != 0) return devnode + " is not there (unplugged?).";
    const std::string group = groupName(info.st_gid);
    if (group.empty() || info.st_gid == 0 || (info.st_mode & S_IRWXG) == 0) {
        return "Only the administrator may open " + devnode +
               ". Ask for access to it (on Debian, serial adapters belong to the group "
               "\"dialout\": sudo usermod -aG dialout $USER, then log out and in again).";
    }
    // Denied although the process has the group: the group bits do not grant both read and write.
    if (processHasGroup(info.st_gid)) {
        return "You are in the group \"" + group + "\" that owns " + devnode +
               ", but it does not let the group read and write. Ask the administrator for access.";
    }
    // The group database lists the user but this process lacks the group, because a process keeps
    // the groups it started with.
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
    // Only a permission refusal gets advice; EBUSY, for example, returns "".
    if (accessFromOpenError(systemError) != DeviceAccess::NoPermission) return {};
    // The device itself, not the ports-folder link that led to it.
    const std::string device = canonicalOrEmpty(devicePath);
    return permissionAdvice(device.empty() ? devicePath : device);
}

// Classifies COM name entries by the entry's own type (lstat) before anything is followed. Only a
// link to a serial node, or a serial node placed directly in the folder, yields a devicePath and
// usually a device.
ComPortTarget resolveComPort(const std::string& portName, const std::string& portsFolder,
                             const std::vector<SerialDevice>& devices) {
    ComPortTarget target;
    target.portName = portName;
    target.number = comPortNumber(portName);

    std::error_code ec;
    const fs::path entry = fs::path(portsFolder) / portName;
    // With an empty folder setting, entry would be a relative "COMn" in the working directory, so
    // it counts as absent without touching the filesystem.
    const fs::file_status own = portsFolder.empty() ? fs::file_status(fs::file_type::not_found)
                                                    : fs::symlink_status(entry, ec);
    // With no entry, the device comes from resolvePortDevice with no folder. A node is described
    // directly only when number is 0; a numbered name whose node is not listed keeps no device.
    if (ec || own.type() == fs::file_type::not_found) {
        target.state = PortEntryState::NoEntry;
        target.devicePath = resolvePortDevice(portName, "").path;
        if (const SerialDevice* listed = findListed(devices, target.devicePath, ""))
            target.device = *listed;
        else if (target.number == 0)
            target.device = describeNode(target.devicePath);
        // A /dev/ttyS node udev does not list has no UART behind it.
        return target;
    }

    target.entryPath = entry.string();
    // Its links are not followed by the serial port either.
    target.folderProblem = portsFolderProblem(portsFolder);
    if (!target.folderProblem.empty()) {
        target.state = PortEntryState::OtherEntry;
        return target;
    }
    // A link leaves the switch to be followed below. A character node placed directly in the
    // folder is used only if it is serial.
    switch (own.type()) {
    case fs::file_type::symlink: break;
    case fs::file_type::character:
        if (!isSerialDevice(target.entryPath)) {
            target.state = PortEntryState::OtherEntry;
            return target;
        }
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

    // The raw link text is kept, because findListed and comPortsLeadingTo compare it with by-id
    // paths.
    target.linkText = fs::read_symlink(entry, ec).string();
    const fs::file_status followed = fs::status(entry, ec);
    // A relative target is resolved against the ports folder, as the kernel does. So a link to
    // "/dev/ttyUSB0" with the adapter unplugged gives LinkToMissingDevice, and one to "/tmp/x"
    // gives DanglingLink.
    if (followed.type() == fs::file_type::not_found || ec) {
        const fs::path aimed = fs::path(target.linkText).is_absolute()
                                   ? fs::path(target.linkText)
                                   : fs::path(portsFolder) / target.linkText;
        target.state = aimed.lexically_normal().string().starts_with("/dev/") ? PortEntryState::LinkToMissingDevice
                                                                             : PortEntryState::DanglingLink;
        return target;
    }
    if (followed.type() != fs::file_type::character || !isSerialDevice(entry.string())) {
        target.state = PortEntryState::LinkToNonDevice;
        return target;
    }
    target.state = PortEntryState::LinkToDevice;
    // Canonical so it matches listed nodes; findListed also tries the link text against by-id
    // paths.
    target.devicePath = canonicalOrEmpty(entry);
    if (const SerialDevice* listed = findListed(devices, target.devicePath, target.linkText))
        target.device = *listed;
    else
        target.device = describeNode(target.devicePath);
    return target;
}

// Passes this device as the only listing. A name counts when it resolves to the same node, or when
// its link text equals the device's by-id path, which still matches while the node is unplugged.
std::vector<std::string> comPortsLeadingTo(const SerialDevice& device, const std::string& portsFolder) {
    std::vector<std::string> names;
    for (const auto& target : resolveAllComPorts(portsFolder, {device})) {
        const bool byNode = target.device && target.device->devnode == device.devnode;
        const bool byLink = !device.byIdPath.empty() && target.linkText == device.byIdPath;
        if (byNode || byLink) names.push_back(target.portName);
    }
    return names;
}

// Here the COM names are links the tool writes in the ports folder.
bool systemGivesComNumbers() { return false; }

std::string comNumberAdvice(bool devicesPresent) {
    if (!devicesPresent) return "Plug in the unit's serial adapter, then give it this number with Program > Serial Ports...";
    return "Program > Serial Ports... gives an adapter this number.";
}

std::string comNamesHeading(const std::string& portsFolder) { return "COM names (links in " + portsFolder + "):"; }

// Checks run in order: number range, device chosen, folder made and trusted, existing entry, and
// permission to replace. Only then is the link placed. Each refusal returns a message with outcome
// left at its default.
AssignResult assignComPort(const std::string& portName, const std::string& target,
                           const std::string& portsFolder, bool replaceExisting) {
    AssignResult result;
    result.linkTarget = target;
    // COM17, for instance, is refused because 17 exceeds kComPortCount.
    if (comPortNumber(portName) < 1 || comPortNumber(portName) > kComPortCount) {
        result.message = "\"" + portName + "\" is not one of COM1 to COM16.";
        return result;
    }
    if (target.empty()) {
        result.message = "No device was chosen for " + portName + ".";
        return result;
    }
    std::error_code ec;
    if (const std::string problem = makePortsFolder(portsFolder); !problem.empty()) {
        result.message = problem + ". Nothing was changed.";
        return result;
    }
    const fs::path entry = fs::path(portsFolder) / portName;
    const fs::file_status existing = fs::symlink_status(entry, ec);
    // When the entry's status cannot be read, the entry counts as absent.
    const bool exists = !ec && existing.type() != fs::file_type::not_found;
    if (exists && existing.type() == fs::file_type::directory) {
        result.message = entry.string() + " is a folder; move it away first. Nothing was changed.";
        return result;
    }
    // Only a link is the tool's to replace: a plain file there may be the
    // user's own, put there by hand.
    if (exists && existing.type() != fs::file_type::symlink) {
        result.message = entry.string() +
                         " is not a link (a file the tool did not write); it is left as it is. Choose another "
                         "number, or move the file away first.";
        return result;
    }
    // EntryExists plus a summary of the current link lets the caller ask, then call again with
    // replaceExisting true.
    if (exists && !replaceExisting) {
        result.outcome = AssignOutcome::EntryExists;
        result.message = comPortSummary(resolveComPort(portName, portsFolder, {})) +
                         ". Replace it with " + target + "?";
        return result;
    }
    // Made in the folder opened once: without a replace a name taken in the
    // meantime stays, so nothing is overwritten that was not asked about;
    // with one, the new link is renamed over the old in one step.
    const PlacedLink placed = placeLink(entry, target, exists);
    if (placed.outcome != LinkPlacement::Placed) {
        // NameTaken maps to EntryExists so the caller can offer to replace. "Nothing was changed"
        // is added only when an old link existed.
        result.outcome = placed.outcome == LinkPlacement::NameTaken ? AssignOutcome::EntryExists : AssignOutcome::Failed;
        result.message = "Cannot write " + entry.string() + ": " + placed.problem + (exists ? ". Nothing was changed." : "");
        return result;
    }
    result.outcome = AssignOutcome::Written;
    result.message = comDisplayName(portName) + " now leads to " + target + ".";
    return result;
}

// Returns "" when the link was removed or nothing was there; otherwise it returns a message.
// fs::remove deletes the link itself, not its target.
std::string removeComPortEntry(const std::string& portName, const std::string& portsFolder) {
    if (comPortNumber(portName) < 1 || comPortNumber(portName) > kComPortCount)
        return "\"" + portName + "\" is not one of COM1 to COM16.";
    std::error_code ec;
    const fs::path entry = fs::path(portsFolder) / portName;
    const fs::file_type type = fs::symlink_status(entry, ec).type();
    if (type == fs::file_type::not_found) return {};
    // Only a link is the tool's to remove, as to replace.
    if (type != fs::file_type::symlink) return entry.string() + " is not a link; it was left alone.";
    fs::remove(entry, ec);
    return ec ? "Cannot remove " + entry.string() + ": " + ec.message() : std::string();
}

} // namespace nv
