#pragma once
// The serial devices present on this machine, and where each COM name leads.
//
// Shared by the window (the port label and the Serial Ports dialog) and the
// command-line tool (`nv820 ports`), so both describe a port in the same words.
// Three parts, each usable on its own:
//
//  1. Listing: `listSerialDevices()` asks udev for every serial device that is
//     really there (USB adapters with their names, serial number and
//     /dev/serial/by-id link; PCI and PnP UARTs), leaving out the placeholder
//     /dev/ttyS nodes the kernel makes for ports that have no UART behind
//     them. `probeAccess()` then says whether this user can open each one.
//     A device the list does not know (a pseudo-terminal a ports-folder link
//     points at) is described from its node alone by `describeNode()`, which
//     says that it has no USB names.
//  2. COM names: `resolveComPort()` follows "COM1".."COM16" the way the serial
//     port does (the ports-folder entry, else /dev/ttyS<n-1>) and classifies
//     what it finds, bad entries included, and `comPortSummary()` turns that
//     into one line ("COM 3: FTDI FT232R USB UART, /dev/ttyUSB0").
//     `assignComPort()` writes a ports-folder link, never replacing an entry
//     without being told to.
//  3. Hot-plug: `SerialDeviceMonitor` hands out a descriptor that becomes
//     readable when a serial device comes or goes; the caller waits on it with
//     its own event loop (QSocketNotifier, poll) and lists again.
//
// Everything that touches the system (udev, the device nodes, the folders) is
// reached through plain paths and functions, so tests run it against a
// scratch folder, a pseudo-terminal and a hand-made device list.

#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace nv {

// Whether this user can open a device right now.
enum class DeviceAccess {
    Unknown,      // not probed
    Free,         // opens, and no other program holds it
    Busy,         // another program holds it (this tool's flock, or TIOCEXCL)
    NoPermission, // this user may not open it (usually: not in the group "dialout")
    Missing,      // the node is gone (unplugged since it was listed)
    Failed,       // could not be opened for another reason (see accessError)
};

struct SerialDevice {
    std::string devnode;      // "/dev/ttyUSB0"
    std::string byIdPath;     // "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0", or ""
    bool usb = false;         // the names below are only there for USB devices
    std::string vendorId;     // "0403"
    std::string productId;    // "6001"
    std::string manufacturer; // "FTDI"
    std::string product;      // "FT232R USB UART"; on Windows "serial port \Device\VCP0"
    std::string serialNumber; // "A50285BI"
    std::string driver;       // "ftdi_sio", "serial"; "" when unknown
    std::string friendlyName; // Windows: "USB Serial Port (COM7)", as the Device Manager shows it
    bool pseudoTerminal = false;
    DeviceAccess access = DeviceAccess::Unknown;
    int accessError = 0;      // errno behind Failed (and NoPermission)
};

// What the device is, in words: the friendly name Windows gives it, or
// "FTDI FT232R USB UART", "USB serial device 0403:6001", "simulated or
// virtual port" (a pseudo-terminal), "built-in serial port (no USB names)".
std::string deviceTitle(const SerialDevice& device);

// deviceTitle and the node: "FTDI FT232R USB UART, /dev/ttyUSB0".
std::string describeDevice(const SerialDevice& device);

// "free", "busy (another program has it open)", "no permission", ...
std::string accessText(DeviceAccess access);

// The path a ports-folder link should hold: the /dev/serial/by-id name when
// there is one (it names this adapter wherever it is plugged in, and stays the
// same when ttyUSB numbers change), otherwise the node itself.
std::string preferredLinkTarget(const SerialDevice& device);

// ---- Listing -----------------------------------------------------------

struct SerialDeviceListing {
    std::vector<SerialDevice> devices; // sorted by devnode; access Unknown
    std::string error;                 // why udev could not be asked; devices then empty
};

// The serial devices udev knows. byIdFolder is where the stable links are
// looked for (they are read from the folder itself, so the listing does not
// depend on udev's database being there, as in a container).
SerialDeviceListing listSerialDevices(const std::string& byIdFolder = "/dev/serial/by-id");

// A device described from its node alone, for a path the listing does not
// hold: a pseudo-terminal, or a node udev does not manage. std::nullopt when
// path is no character device.
std::optional<SerialDevice> describeNode(const std::string& path);

// Why a ports folder's links may not be used ("" when they may, or when
// there is no such folder): a folder of another user, or one others may
// write to, could send a COM name to any device.
std::string portsFolderProblem(const std::string& portsFolder);

// Makes the ports folder (and the folders above it) if need be, closed to
// others' writing whatever the umask; "" or what went wrong.
std::string makePortsFolder(const std::string& portsFolder);

// Whether the path leads to a serial device (on Linux a character device of
// the tty subsystem; pseudo-terminals count), told without opening it.
bool isSerialDevice(const std::string& path);

// Whether this user could have the device, told without opening it (an open
// raises DTR, which resets many boards): Missing, Failed (ENOTTY) for no
// serial device, NoPermission from the node's rights, Busy when another
// program holds its lock, else Free. A program that holds the device
// without a lock (TIOCEXCL only) is not seen here.
DeviceAccess probeAccess(const std::string& devnode, int* error = nullptr);

// Fills in access and accessError of every device.
void probeAccess(std::vector<SerialDevice>& devices);

// The errno of a failed open, as an access state.
DeviceAccess accessFromOpenError(int error);

// ---- Permission advice -------------------------------------------------

// What to do about NoPermission for this node, in a few sentences: which
// group owns it, the command that adds the user to it, and that a new login
// is needed (or, when the user already is in the group but this session was
// started before, just the new login).
std::string permissionAdvice(const std::string& devnode);

// The words added to the open error's message when the system refused the
// device for lack of permission (the permission advice); "" for any other
// reason, where the message as it stands fits.
std::string openFailureAdvice(int systemError, const std::string& devicePath);

// ---- COM names ---------------------------------------------------------

// n for "COMn" (1 to 9999), 0 for any other name.
int comPortNumber(const std::string& portName);

// "COM 3" for "COM3", as the COM list writes it; other names as they are.
std::string comDisplayName(const std::string& portName);

enum class PortEntryState {
    NoEntry,             // no ports-folder entry: the name means /dev/ttyS<n-1>
    LinkToDevice,        // a link that leads to a character device
    DeviceNode,          // the entry is a device node itself
    DanglingLink,        // a link that leads nowhere
    LinkToMissingDevice, // a link into /dev whose device is not there (unplugged)
    LinkToNonDevice,     // a link to a file, folder or device that is no serial device
    RegularFile,         // a plain file stands where the link should be
    OtherEntry,          // a folder, a socket, a pipe, a device node that is no serial device
};

struct ComPortTarget {
    std::string portName;   // "COM3"
    int number = 0;         // 3; 0 when portName is no COM name
    std::string entryPath;  // "<ports folder>/COM3", "" for NoEntry
    std::string linkText;   // what the link says, as written ("" when no link)
    std::string devicePath; // the device file it leads to, "" when none
    PortEntryState state = PortEntryState::NoEntry;
    // The device it leads to when that is present: from the listing when
    // listed, otherwise described from its node (a pseudo-terminal). Empty for
    // a /dev/ttyS placeholder with no UART behind it.
    std::optional<SerialDevice> device;
    // Why the ports folder's entry is not used ("" when it is): a folder of
    // another user or one others may write to (state OtherEntry then).
    std::string folderProblem;

    // The entry is something the user should clear up (the port cannot work).
    bool badEntry() const;
};

// Where portName ("COM1".."COM16") leads, following the serial port's own
// rule (port_names.h). devices is a listing (access may be probed or not).
ComPortTarget resolveComPort(const std::string& portName, const std::string& portsFolder,
                             const std::vector<SerialDevice>& devices);

// resolveComPort for COM1..COM16.
std::vector<ComPortTarget> resolveAllComPorts(const std::string& portsFolder,
                                              const std::vector<SerialDevice>& devices);

// One line for a label or a listing: "COM 3: FTDI FT232R USB UART,
// /dev/ttyUSB0", "COM 2: nothing connected", "COM 5: adapter not plugged in
// (/dev/serial/by-id/usb-...)", "COM 4: the ports-folder entry is a plain
// file, not a link (<path>)".
std::string comPortSummary(const ComPortTarget& target);

// The words added to the open error's message when the COM name leads to no
// device (an adapter not plugged in, a number with nothing behind it) or to
// an entry that cannot work: its one-line summary, "COM 3: not plugged in
// (/dev/serial/by-id/usb-...)"; "" otherwise. portsFolder is where the port
// looked the name up.
std::string absentDeviceReason(int systemError, const std::string& portName, const std::string& portsFolder);

// The COM names (ascending) whose entries lead to device, by its node or its
// by-id path.
std::vector<std::string> comPortsLeadingTo(const SerialDevice& device, const std::string& portsFolder);

// Whether the system gives each adapter its COM number (Windows, in the
// Device Manager), so that the tool neither assigns numbers nor has stable
// by-id names to show.
bool systemGivesComNumbers();

// What the port label adds when nothing is behind the chosen COM name: how
// an adapter gets this number here (devicesPresent: some serial device is
// plugged in).
std::string comNumberAdvice(bool devicesPresent);

// The heading over the list of COM names: where their links are kept, or on
// Windows that the system gives the numbers.
std::string comNamesHeading(const std::string& portsFolder);

// ---- Writing a link ------------------------------------------------------

enum class AssignOutcome {
    Written,     // the link is in place
    EntryExists, // the name already has an entry; nothing was changed
    Failed,      // the folder or the link could not be written; see message
};

struct AssignResult {
    AssignOutcome outcome = AssignOutcome::Failed;
    std::string linkTarget; // what the link holds (or would hold)
    std::string message;    // for the user: what happened, or what is in the way
};

// Points portName at target (usually preferredLinkTarget(device)) with a
// link in portsFolder, creating the folder. An existing link is replaced
// only with replaceExisting, and never anything but a link; the new link is made beside
// the entry and renamed over it, so the name never stands half-written.
AssignResult assignComPort(const std::string& portName, const std::string& target,
                           const std::string& portsFolder, bool replaceExisting);

// Removes portName's ports-folder entry when it is a link (anything else
// there is left alone), so the name means /dev/ttyS<n-1> again. Returns an
// error text, "" on success.
std::string removeComPortEntry(const std::string& portName, const std::string& portsFolder);

// ---- Hot-plug --------------------------------------------------------------

// Tells that serial devices came or went. The caller waits on fd() with its
// own event loop and calls takeChanges() when it is readable.
class SerialDeviceMonitor {
public:
    virtual ~SerialDeviceMonitor() = default;
    // Readable when changes wait; -1 when this monitor cannot watch.
    virtual int fd() const = 0;
    // Reads every waiting notice; true when one was about a serial device.
    virtual bool takeChanges() = 0;
};

// Watches udev's notices for the tty subsystem. Never null: where udev
// cannot be watched (no udev, no netlink) it returns a monitor whose fd() is
// -1, and error (when given) says why. In a container without a udev daemon
// the descriptor is valid but stays silent: callers that must notice changes
// there also list again when the user looks (opening a dialog, choosing a
// port).
std::unique_ptr<SerialDeviceMonitor> makeSerialDeviceMonitor(std::string* error = nullptr);

} // namespace nv
