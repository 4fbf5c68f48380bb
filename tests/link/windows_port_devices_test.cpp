// Windows' names for its COM ports, from made-up SetupAPI records of the
// adapters installers carry, and for a port SetupAPI does not list.

#include "link/windows_port_devices.h"

#include <gtest/gtest.h>

namespace nv {
namespace {

// One row of the table: a SetupAPI record for the port, the port as the system presents it (COM
// name and its own device name), and what the resulting SerialDevice must show; name becomes the
// test's suffix, so it must stay a valid identifier unique in the list.
struct PortCase {
    const char* name;
    WindowsPortRecord record;
    PresentPort port;
    std::string title;
    bool usb;
    std::string vendor;
    std::string product;
    std::string serial;
};

class WindowsPortDevices : public ::testing::TestWithParam<PortCase> {};

TEST_P(WindowsPortDevices, NamesThePortAsTheDeviceManagerDoes) {
    const PortCase& c = GetParam();
    // A second record for a COM name no row uses is passed before the row's own, so the match has
    // to come from the port name rather than from position; the ftdi row's lower-case "com7" must
    // still match the port COM7.
    const WindowsPortRecord elsewhere{"COM3", "Communications Port (COM3)", "(Standard port types)", "ACPI\\PNP0501\\1", {}};
    const SerialDevice device = windowsSerialDevice(c.port, {elsewhere, c.record});
    // The device node is built from the present port's name, not the record's, e.g. \\.\COM7.
    EXPECT_EQ(device.devnode, "\\\\.\\" + c.port.portName);
    EXPECT_EQ(deviceTitle(device), c.title);
    EXPECT_EQ(device.usb, c.usb);
    // IDs are read out of the instance ID and kept lower-case (prolific: VID_067B gives "067b");
    // the serial is its last part only where that is not a made-up one, so prolific's
    // "5&2C4B0C9B&0&2" gives "".
    EXPECT_EQ(device.vendorId, c.vendor);
    EXPECT_EQ(device.productId, c.product);
    EXPECT_EQ(device.serialNumber, c.serial);
}

// In not_listed the record is for COM9 but the port is COM13, so no record matches and the title
// falls back to "serial port " plus the system's name.
INSTANTIATE_TEST_SUITE_P(
    Adapters, WindowsPortDevices,
    ::testing::Values(
        PortCase{"ftdi_own_bus", {"com7", "USB Serial Port (COM7)", "FTDI", "FTDIBUS\\VID_0403+PID_6001+A50285BIA\\0000",
                                  {"FTDIBUS\\COMPORT&VID_0403&PID_6001"}},
                 {"COM7", "\\Device\\VCP0"}, "USB Serial Port (COM7)", true, "0403", "6001", "A50285BIA"},
        // No serial number: Windows makes up the instance id's last part.
        PortCase{"prolific", {"COM4", "Prolific USB-to-Serial Comm Port (COM4)", "Prolific",
                              "USB\\VID_067B&PID_2303\\5&2C4B0C9B&0&2",
                              {"USB\\VID_067B&PID_2303&REV_0300", "USB\\VID_067B&PID_2303"}},
                 {"COM4", "\\Device\\ProlificSerial0"}, "Prolific USB-to-Serial Comm Port (COM4)", true, "067b", "2303", ""},
        PortCase{"cdc_with_serial", {"COM12", "USB Serial Device (COM12)", "Microsoft",
                                     "USB\\VID_2341&PID_0043\\85736323838351F0B0A1", {"USB\\VID_2341&PID_0043&REV_0001"}},
                 {"COM12", "\\Device\\USBSER000"}, "USB Serial Device (COM12)", true, "2341", "0043", "85736323838351F0B0A1"},
        PortCase{"built_in", {"COM1", "Communications Port (COM1)", "(Standard port types)", "ACPI\\PNP0501\\0",
                              {"ACPI\\VEN_PNP&DEV_0501", "*PNP0501"}},
                 {"COM1", "\\Device\\Serial0"}, "Communications Port (COM1)", false, "", "", ""},
        // Wine lists no USB devices: the system's name for the port stands in.
        PortCase{"not_listed", {"COM9", "USB Serial Port (COM9)", "FTDI", "FTDIBUS\\VID_0403+PID_6001+X\\0000", {}},
                 {"COM13", "\\Device\\Serial12"}, "serial port \\Device\\Serial12", false, "", "", ""}),
    [](const ::testing::TestParamInfo<PortCase>& row) { return std::string(row.param.name); });

// COM10 would sort before COM2 as text, so this proves input order is kept; a port with an empty
// system name and no record still yields a device.
TEST(WindowsPortDevicesList, KeepsThePortsOrderAndDropsNone) {
    const auto devices = windowsSerialDevices({{"COM2", "\\Device\\Serial1"}, {"COM10", ""}}, {});
    ASSERT_EQ(devices.size(), 2u);
    EXPECT_EQ(devices[0].devnode, "\\\\.\\COM2");
    EXPECT_EQ(devices[1].devnode, "\\\\.\\COM10");
}

} // namespace
} // namespace nv
