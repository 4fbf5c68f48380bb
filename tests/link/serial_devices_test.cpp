/*
 * Checks how serial devices are named, found and classified. Descriptions and link targets come
 * from SerialDevice fields. resolveComPort joins a ports-folder entry with a device listing to
 * give a state, a summary and whether the entry is bad, while assignComPort and removeComPortEntry
 * change only links. Access probing must tell free, busy, missing and forbidden devices apart
 * without opening them, which an inotify watch confirms. The listing tests skip when udev or the
 * fake tree is absent, and the monitor test also accepts a monitor that cannot watch.
 */
#include "link/serial_devices.h"
#include "link/comm_port_pty.h"
#include "open_watch.h"
#include "support/temp_folder.h"
#include "support/usb_adapter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <grp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace nv {
namespace {

namespace fs = std::filesystem;

using test::usbAdapter;

TEST(SerialDeviceNames, SayWhatTheDeviceIsAndThatOnlyUsbHasNames) {
    SerialDevice maker = usbAdapter("/dev/ttyUSB0");
    SerialDevice repeated = maker;
    // The product already begins with the maker's name, so the expected text gives the product
    // alone rather than the maker twice.
    repeated.manufacturer = "Prolific";
    repeated.product = "Prolific USB-Serial Controller";
    SerialDevice nameless = maker;
    nameless.manufacturer.clear();
    // With both names cleared, the description falls back to the vendor and product ids written as
    // vendor:product.
    nameless.product.clear();
    SerialDevice pty;
    pty.devnode = "/dev/pts/4";
    pty.pseudoTerminal = true;
    SerialDevice builtIn;
    builtIn.devnode = "/dev/ttyS0";
    SerialDevice other;
    other.devnode = "/dev/ttyAMA0";
    const struct {
        SerialDevice device;
        std::string text;
    } cases[] = {
        {maker, "FTDI FT232R USB UART, /dev/ttyUSB0"},
        {repeated, "Prolific USB-Serial Controller, /dev/ttyUSB0"},
        {nameless, "USB serial device 0403:6001, /dev/ttyUSB0"},
        {pty, "simulated or virtual port, /dev/pts/4"},
        {builtIn, "built-in serial port (no USB names), /dev/ttyS0"},
        {other, "serial device (no USB names), /dev/ttyAMA0"},
    };
    // Only the USB cases carry names; pseudo-terminals, ttyS nodes and any other node get a fixed
    // wording by kind.
    for (const auto& c : cases) EXPECT_EQ(describeDevice(c.device), c.text);
}

TEST(SerialDeviceNames, LinksPreferTheStableByIdName) {
    EXPECT_EQ(preferredLinkTarget(usbAdapter("/dev/ttyUSB0", "/dev/serial/by-id/usb-FTDI-if00")),
              "/dev/serial/by-id/usb-FTDI-if00");
    // With no stable by-id link recorded, the device node itself is the link target.
    EXPECT_EQ(preferredLinkTarget(usbAdapter("/dev/ttyUSB0")), "/dev/ttyUSB0");
}

TEST(SerialDeviceNodes, APseudoTerminalIsDescribedFromItsNodeAndAFileIsNoDevice) {
    test::PtyPair pty;
    const auto device = describeNode(pty.slavePath());
    ASSERT_TRUE(device);
    EXPECT_TRUE(device->pseudoTerminal);
    EXPECT_FALSE(device->usb);
    EXPECT_EQ(describeDevice(*device), "simulated or virtual port, " + pty.slavePath());

    test::ScratchFolder scratch;
    test::writeText(scratch.file("plain"), "x");
    // describeNode gives an empty result both for a regular file and for a path that does not
    // exist.
    EXPECT_FALSE(describeNode(scratch.file("plain")));
    EXPECT_FALSE(describeNode(scratch.file("absent")));
}

class ComPortTest : public ::testing::Test {
protected:
    test::ScratchFolder scratch;
    test::PtyPair pty;
    std::string folder() const { return scratch.str(); }
};

TEST_F(ComPortTest, EveryKindOfEntryIsClassifiedAndSummarised) {
    scratch.linkPort("COM1", pty.slavePath());
    scratch.linkPort("COM4", scratch.file("nothing-here"));
    scratch.linkPort("COM5", "/dev/ttyUSB97");
    scratch.linkPort("COM6", "../gone");
    test::writeText(scratch.file("notes.txt"), "x");
    // COM7 links to a real file that is not a device, unlike COM4, whose target does not exist.
    scratch.linkPort("COM7", scratch.file("notes.txt"));
    // COM8 is a regular file holding a device path as text; it is not followed as a link.
    test::writeText(scratch.file("COM8"), "/dev/ttyUSB0");
    fs::create_directory(scratch / "COM9");

    const struct {
        std::string port;
        PortEntryState state;
        std::string summary;
        // bad marks ports-folder entries that need the user's attention; a missing entry or an
        // unplugged device is not one.
        bool bad;
    } cases[] = {
        {"COM1", PortEntryState::LinkToDevice, "COM 1: simulated or virtual port, " + pty.slavePath(), false},
        {"COM2", PortEntryState::NoEntry, "COM 2: nothing connected", false},
        {"COM4", PortEntryState::DanglingLink,
         "COM 4: the ports-folder link leads nowhere (" + scratch.file("nothing-here") + ")", true},
        {"COM5", PortEntryState::LinkToMissingDevice, "COM 5: not plugged in (/dev/ttyUSB97)", false},
        {"COM6", PortEntryState::DanglingLink, "COM 6: the ports-folder link leads nowhere (../gone)", true},
        {"COM7", PortEntryState::LinkToNonDevice,
         "COM 7: the ports-folder link leads to " + scratch.file("notes.txt") + ", which is no serial device", true},
        {"COM8", PortEntryState::RegularFile,
         "COM 8: the ports-folder entry is a plain file, not a link (" + scratch.file("COM8") + ")", true},
        {"COM9", PortEntryState::OtherEntry, "COM 9: the ports-folder entry is no link (" + scratch.file("COM9") + ")",
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.port);
        const ComPortTarget target = resolveComPort(c.port, folder(), {});
        EXPECT_EQ(target.state, c.state);
        EXPECT_EQ(comPortSummary(target), c.summary);
        // COM5 and COM6 both lead to missing targets, yet only COM6 counts as dangling: the test
        // expects a missing /dev path to read as unplugged.
        EXPECT_EQ(target.badEntry(), c.bad);
    }
}

TEST_F(ComPortTest, ListedDevicesGiveTheirNamesByNodeOrByTheirByIdLink) {
    // A fake listing in which the pty plays a USB adapter with a by-id link.
    fs::create_directory(scratch / "by-id");
    const std::string byId = (scratch / "by-id" / "usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0").string();
    // The by-id link points at the pty, so the pty node stands for the adapter in the listing.
    fs::create_symlink(pty.slavePath(), byId);
    const std::vector<SerialDevice> listing = {usbAdapter(pty.slavePath(), byId)};
    scratch.linkPort("COM3", byId);
    scratch.linkPort("COM12", pty.slavePath());

    for (const char* port : {"COM3", "COM12"}) {
        const ComPortTarget target = resolveComPort(port, folder(), listing);
        EXPECT_EQ(target.state, PortEntryState::LinkToDevice) << port;
        ASSERT_TRUE(target.device) << port;
        EXPECT_EQ(target.device->serialNumber, "A50285BI");
        // The by-id route and the direct node route both end at the same node and pick up the
        // listed device's serial number.
        EXPECT_EQ(target.devicePath, pty.slavePath());
    }
    EXPECT_EQ(comPortSummary(resolveComPort("COM3", folder(), listing)),
              "COM 3: FTDI FT232R USB UART, " + pty.slavePath());
    // The names come in numeric order, COM3 before COM12, even though COM12 sorts first as text.
    EXPECT_EQ(comPortsLeadingTo(listing[0], folder()), (std::vector<std::string>{"COM3", "COM12"}));

    // Unplugged: the by-id link goes, and the name says so instead of naming a device.
    fs::remove(byId);
    // With the by-id link gone and an empty listing, COM3 resolves to a link that leads nowhere.
    EXPECT_EQ(resolveComPort("COM3", folder(), {}).state, PortEntryState::DanglingLink);
}

TEST_F(ComPortTest, WithoutAnEntryAComNameIsTheBuiltInPortOnlyWhenUdevListsIt) {
    SerialDevice builtIn;
    builtIn.devnode = "/dev/ttyS0";
    // A listed ttyS node is what makes COM1, with no entry, read as the built-in port.
    builtIn.driver = "serial";
    EXPECT_EQ(comPortSummary(resolveComPort("COM1", folder(), {builtIn})),
              "COM 1: built-in serial port (no USB names), /dev/ttyS0");
    // /dev/ttyS1 may well exist as a node, but with no UART behind it.
    const ComPortTarget second = resolveComPort("COM2", folder(), {builtIn});
    EXPECT_EQ(second.devicePath, "/dev/ttyS1");
    // COM2 still resolves to /dev/ttyS1, but because the listing lacks it, it reads as nothing
    // connected.
    EXPECT_EQ(comPortSummary(second), "COM 2: nothing connected");
    EXPECT_EQ(resolveAllComPorts(folder(), {}).size(), 16u);
    // resolveAllComPorts gives one target per name from COM1 to COM16, sixteen in all, even with
    // no folder entries and no listing.
    EXPECT_EQ(resolveAllComPorts(folder(), {}).back().portName, "COM16");
}

TEST_F(ComPortTest, AssigningWritesTheLinkTheSerialPortFollows) {
    const std::string ports = (scratch / "new" / "ports").string(); // not there yet
    // Neither the ports folder nor its parent exists yet; assigning creates them before writing
    // the link.
    const AssignResult written = assignComPort("COM3", pty.slavePath(), ports, false);
    EXPECT_EQ(written.outcome, AssignOutcome::Written) << written.message;
    EXPECT_EQ(fs::read_symlink(fs::path(ports) / "COM3"), pty.slavePath());
    EXPECT_EQ(resolveComPort("COM3", ports, {}).state, PortEntryState::LinkToDevice);
}

TEST_F(ComPortTest, ATakenNameIsReplacedOnlyWhenAskedAndNeverAFolder) {
    scratch.linkPort("COM3", "/dev/ttyUSB0");
    const AssignResult refused = assignComPort("COM3", pty.slavePath(), folder(), false);
    EXPECT_EQ(refused.outcome, AssignOutcome::EntryExists);
    // A refusal reuses the entry's summary and asks before replacing; the existing link stays as
    // it was.
    EXPECT_EQ(refused.message, "COM 3: not plugged in (/dev/ttyUSB0). Replace it with " + pty.slavePath() + "?");
    EXPECT_EQ(fs::read_symlink(scratch / "COM3"), "/dev/ttyUSB0");

    const AssignResult replaced = assignComPort("COM3", pty.slavePath(), folder(), true);
    EXPECT_EQ(replaced.outcome, AssignOutcome::Written) << replaced.message;
    EXPECT_EQ(replaced.message, "COM 3 now leads to " + pty.slavePath() + ".");
    EXPECT_EQ(fs::read_symlink(scratch / "COM3"), pty.slavePath());

    // A plain file there is not the tool's: never replaced, even when told to.
    test::writeText(scratch.file("COM4"), "kept");
    // Neither value of the replace flag may overwrite a regular file in the ports folder.
    for (const bool replace : {false, true}) {
        const AssignResult plain = assignComPort("COM4", pty.slavePath(), folder(), replace);
        EXPECT_EQ(plain.outcome, AssignOutcome::Failed);
        EXPECT_TRUE(plain.message.find("is not a link") != std::string::npos) << plain.message;
    }
    EXPECT_EQ(test::readText(scratch.file("COM4")), "kept");

    fs::create_directory(scratch / "COM5");
    const AssignResult folderInTheWay = assignComPort("COM5", pty.slavePath(), folder(), true);
    EXPECT_EQ(folderInTheWay.outcome, AssignOutcome::Failed);
    EXPECT_TRUE(fs::is_directory(scratch / "COM5"));

    // Names outside COM1 to COM16, other prefixes, path components and the empty name all fail.
    for (const char* bad : {"COM0", "COM17", "LPT1", "COM1/../x", ""})
        EXPECT_EQ(assignComPort(bad, pty.slavePath(), folder(), true).outcome, AssignOutcome::Failed) << bad;
    // Three entries remain, the COM3 link, the COM4 file and the COM5 folder, so none of the
    // refused names left anything behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder()), fs::directory_iterator()), 3);
}

TEST_F(ComPortTest, RemovingAnEntryRemovesOnlyALink) {
    scratch.linkPort("COM3", "/dev/ttyUSB0");
    fs::create_directory(scratch / "COM5");
    test::writeText(scratch.file("COM6"), "the user's own");
    // A regular file is not removed: a non-empty message comes back and its content is kept.
    EXPECT_NE(removeComPortEntry("COM6", folder()), "");
    EXPECT_EQ(test::readText(scratch.file("COM6")), "the user's own");
    EXPECT_EQ(removeComPortEntry("COM3", folder()), "");
    EXPECT_FALSE(fs::is_symlink(scratch / "COM3"));
    // Removing an entry that is already absent returns an empty message, the same as success.
    EXPECT_EQ(removeComPortEntry("COM3", folder()), ""); // already gone
    EXPECT_NE(removeComPortEntry("COM5", folder()), "");
    EXPECT_TRUE(fs::is_directory(scratch / "COM5"));
}

TEST(SerialDeviceAccess, FreeBusyAndMissingAsTheSerialPortWouldFindThem) {
    test::PtyPair pty;
    EXPECT_EQ(probeAccess(pty.slavePath()), DeviceAccess::Free);

    // Another program (or another copy of this tool) holds the device's lock.
    const int holder = ::open(pty.slavePath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(holder, 0);
    // An exclusive non-blocking flock held on another descriptor is what probeAccess must report
    // as Busy.
    ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
    std::vector<SerialDevice> devices(1);
    devices[0].devnode = pty.slavePath();
    // The vector form fills in access for each listed device in place.
    probeAccess(devices);
    EXPECT_EQ(devices[0].access, DeviceAccess::Busy);
    ::close(holder);
    // Closing the holder's descriptor releases the lock, so the node reads as free again.
    EXPECT_EQ(probeAccess(pty.slavePath()), DeviceAccess::Free);

    EXPECT_EQ(probeAccess("/dev/ttyUSB-not-there"), DeviceAccess::Missing);
    EXPECT_EQ(accessFromOpenError(EACCES), DeviceAccess::NoPermission);
    EXPECT_EQ(accessFromOpenError(EBUSY), DeviceAccess::Busy);
    // errno from a failed open maps to an access state: EACCES is no permission, EBUSY is busy and
    // EIO is a plain failure.
    EXPECT_EQ(accessFromOpenError(EIO), DeviceAccess::Failed);
}

// Listing ports must not open a device: DTR would rise and reset the board.
// What is not a serial device is not called one, and not offered as free.
TEST(SerialDeviceAccess, IsToldWithoutOpeningAndOnlyForSerialDevices) {
    test::PtyPair pty;
    test::OpenWatch watch(pty.slavePath());
    ASSERT_TRUE(watch.watching());
    EXPECT_EQ(probeAccess(pty.slavePath()), DeviceAccess::Free);
    EXPECT_TRUE(isSerialDevice(pty.slavePath()));
    // No open event was read from the watch, so neither probeAccess nor isSerialDevice opened the
    // node.
    EXPECT_FALSE(watch.opened());

    // Terminals that are no serial port: the controlling terminal, the
    // console, a virtual terminal, the pseudo-terminal multiplexer. Each is of
    // the tty subsystem, but none has a serial driver behind it.
    for (const char* terminal : {"/dev/tty", "/dev/console", "/dev/tty5", "/dev/ptmx"}) {
        EXPECT_FALSE(isSerialDevice(terminal)) << terminal;
        // None of these may be offered as free, whatever state the probe gives instead.
        EXPECT_NE(probeAccess(terminal), DeviceAccess::Free) << terminal;
    }

    int error = 0;
    EXPECT_EQ(probeAccess("/dev/null", &error), DeviceAccess::Failed);
    // The optional pointer receives the errno behind the failure; /dev/null is no terminal, hence
    // ENOTTY.
    EXPECT_EQ(error, ENOTTY);
    EXPECT_FALSE(isSerialDevice("/dev/null"));
    EXPECT_FALSE(describeNode("/dev/null"));
    test::ScratchFolder scratch;
    fs::create_symlink("/dev/null", scratch / "COM2");
    const ComPortTarget target = resolveComPort("COM2", scratch.str(), {});
    EXPECT_EQ(target.state, PortEntryState::LinkToNonDevice);
    // A link to /dev/null counts as a link to a non-device and carries no device record.
    EXPECT_FALSE(target.device);
}

// A device this user may not open. Root may open anything, so as root the
// probe runs in a child that has given up root for "nobody".
TEST(SerialDeviceAccess, ADeviceThisUserMayNotOpenIsNoPermission) {
    test::PtyPair pty;
    // 0600 leaves access to the owner alone, so when the test runs as root, the child may not open
    // the node once it has become nobody.
    ASSERT_EQ(::chmod(pty.slavePath().c_str(), 0600), 0);
    if (::geteuid() != 0) {
        // As a normal user, mode 0000 shuts out even the owner.
        ASSERT_EQ(::chmod(pty.slavePath().c_str(), 0000), 0);
        EXPECT_EQ(probeAccess(pty.slavePath()), DeviceAccess::NoPermission);
        return;
    }
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child leaves through _exit, skipping the test framework's exit handlers. Its status is 0
    // on the expected result, 1 on another and 2 if root could not be dropped.
    if (child == 0) {
        // Supplementary groups and the group id are dropped before the user id, because once
        // setuid has left root the other two calls are no longer permitted.
        const bool dropped = ::setgroups(0, nullptr) == 0 && ::setgid(65534) == 0 && ::setuid(65534) == 0;
        ::_exit(!dropped ? 2 : probeAccess(pty.slavePath()) == DeviceAccess::NoPermission ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "2: could not drop root; 1: the probe did not say no permission";
}

// As on Debian: the adapter belongs to the group "dialout", which the user is
// not in. Only root can hand a node to another group, hence the skip.
TEST(SerialDeviceAccess, PermissionAdviceNamesTheGroupAndTheCommand) {
    const group* dialout = ::getgrnam("dialout");
    if (::geteuid() != 0 || !dialout) GTEST_SKIP() << "needs root and a group \"dialout\"";
    const gid_t dialoutGid = dialout->gr_gid;
    test::PtyPair pty;
    // Only root can chown; the node goes to root and the group found above, readable and writable
    // only by owner and group.
    ASSERT_EQ(::chown(pty.slavePath().c_str(), 0, dialoutGid), 0);
    ASSERT_EQ(::chmod(pty.slavePath().c_str(), 0660), 0);
    const std::string advice = permissionAdvice(pty.slavePath());
    EXPECT_NE(advice.find("Only members of the group \"dialout\" may open " + pty.slavePath()), std::string::npos)
        << advice;
    EXPECT_NE(advice.find("sudo usermod -aG dialout $USER"), std::string::npos) << advice;
    EXPECT_NE(advice.find("log out and in again"), std::string::npos) << advice;

    // A node only root may open: the advice cannot name a group to join.
    ASSERT_EQ(::chown(pty.slavePath().c_str(), 0, 0), 0);
    // With root as both owner and group, no group can be named, so the advice points to the
    // administrator; a missing node gets advice about an unplugged device.
    EXPECT_NE(permissionAdvice(pty.slavePath()).find("Only the administrator"), std::string::npos);
    EXPECT_NE(permissionAdvice("/dev/ttyUSB-not-there").find("unplugged"), std::string::npos);
}

TEST(SerialDeviceListing, UdevListsOnlyDeviceNodesInOrder) {
    const SerialDeviceListing listing = listSerialDevices();
    // A non-empty error means the listing could not be had, and the test is skipped rather than
    // failed.
    if (!listing.error.empty()) GTEST_SKIP() << listing.error;
    for (std::size_t i = 0; i < listing.devices.size(); ++i) {
        EXPECT_EQ(listing.devices[i].devnode.rfind("/dev/", 0), 0u) << listing.devices[i].devnode;
        if (i > 0) {
            // Strict ordering also rules out the same node being listed twice.
            EXPECT_LT(listing.devices[i - 1].devnode, listing.devices[i].devnode);
        }
    }
}

// Run by ctest under umockdev with a fake device tree of one FTDI adapter
// (tests/link/data/ftdi_adapter.umockdev); skipped elsewhere.
TEST(SerialDeviceListing, TheFakeFtdiAdapterWithItsUsbNames) {
    const char* tree = std::getenv("NV_FAKE_DEVICE_TREE");
    // The variable is set only by the test run that supplies the fake tree of one adapter.
    if (!tree || std::string(tree) != "ftdi") GTEST_SKIP() << "runs under umockdev only";
    const SerialDeviceListing listing = listSerialDevices();
    ASSERT_EQ(listing.error, "");
    ASSERT_EQ(listing.devices.size(), 1u);
    const SerialDevice& device = listing.devices[0];
    EXPECT_EQ(device.devnode, "/dev/ttyUSB0");
    EXPECT_TRUE(device.usb);
    EXPECT_EQ(device.vendorId, "0403");
    EXPECT_EQ(device.productId, "6001");
    EXPECT_EQ(device.serialNumber, "A50285BI");
    // The description uses the names from the fake tree, as it would for a real adapter.
    EXPECT_EQ(describeDevice(device), "FTDI FT232R USB UART, /dev/ttyUSB0");
}

TEST(SerialDeviceMonitor, AlwaysGivesAMonitorAndReportsNothingWhenNothingHappened) {
    std::string why;
    const auto monitor = makeSerialDeviceMonitor(&why);
    // A monitor object comes back even when it cannot watch; a negative fd marks that case, and
    // why must then give the reason.
    ASSERT_NE(monitor, nullptr);
    if (monitor->fd() < 0) {
        EXPECT_FALSE(why.empty());
    }
    // With nothing plugged in or removed since creation, takeChanges reports no change.
    EXPECT_FALSE(monitor->takeChanges());
}

} // namespace
} // namespace nv
