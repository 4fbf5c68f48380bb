#pragma once
// What Windows says of its COM ports, the way the Device Manager shows them:
// the friendly name ("USB Serial Port (COM7)"), the maker, and for a USB
// adapter its vendor and product ids and serial number, read from the
// device's hardware and instance ids. serial_devices_win32 reads the records
// through SetupAPI (the Ports device class); turning them into SerialDevices
// is kept here, free of the system, so that a test can hand it a made-up
// device list on any platform.

#include "link/serial_devices.h"

#include <string>
#include <vector>

namespace nv {

// One device of the Ports class, as SetupAPI gives its properties.
struct WindowsPortRecord {
    std::string portName;                 // "COM7": the PortName of the device's own key
    std::string friendlyName;             // "USB Serial Port (COM7)"
    std::string manufacturer;             // "FTDI"
    std::string instanceId;               // "FTDIBUS\VID_0403+PID_6001+A50285BIA\0000"
    std::vector<std::string> hardwareIds; // "USB\VID_067B&PID_2303&REV_0300", ...
};

// A COM name the system has, and what it maps the name to (QueryDosDevice).
struct PresentPort {
    std::string portName;  // "COM7"
    std::string dosDevice; // "\Device\VCP0"
};

// The device behind one COM name: its record's names when SetupAPI lists it,
// otherwise the system's name for it ("serial port \Device\Serial0"), as
// under Wine, which lists no USB devices.
SerialDevice windowsSerialDevice(const PresentPort& port, const std::vector<WindowsPortRecord>& records);

// Every present port, in the order given.
std::vector<SerialDevice> windowsSerialDevices(const std::vector<PresentPort>& ports,
                                               const std::vector<WindowsPortRecord>& records);

} // namespace nv
