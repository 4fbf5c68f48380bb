#pragma once
// Where a port name of the tool ("COM1" .. "COM16") leads. On Windows the
// names are the system's own (port_names_win32.cpp); the rest of this note is
// about POSIX systems (port_names_posix.cpp).
//
// The tool keeps the Windows names so that table of ports, manuals and habits
// stay the same on every platform. On Linux a name resolves through a ports
// folder the user owns, so no root is needed to point "COM 3" at a USB
// adapter (ln -s /dev/ttyUSB0 ~/.config/nv820-zeda/ports/COM3) and the
// simulated unit can attach itself to a COM entry the same way. Without such a
// link, COMn is the PC's own serial port /dev/ttyS<n-1>.

#include <string>

namespace nv {

// "COM" followed by index + 1: index 0 is "COM1", 11 is "COM12".
std::string portNameForIndex(int comPortIndex);

// ${XDG_CONFIG_HOME:-$HOME/.config}/nv820-zeda/ports; a relative
// XDG_CONFIG_HOME is not used, and without HOME the home folder comes from
// the password database. "" (no ports folder) when no home is known, and
// always on Windows.
std::string defaultPortsFolder();

struct PortDevice {
    std::string path;     // the device file the name leads to
    // Why it must not be opened: the ports folder's entry named it, and that
    // folder's links are not used (see portsFolderProblem). "" when it may.
    std::string refusal;
};

// The one resolver every front end opens a port by (the window, nv820, the
// port label and the Serial Ports dialog describe it through resolveComPort,
// which keeps the same rule): <folder>/<name> when that entry exists (a link
// or a device), otherwise /dev/ttyS<n-1> for "COMn"; any other name is taken
// as a path as it stands. On Windows the name itself ("COM7"; a device path
// \\.\COM7 gives "COM7"), never refused.
PortDevice resolvePortDevice(const std::string& portName, const std::string& portsFolder);

// The device a port's messages name: on POSIX the file the name leads to
// now (a ports-folder link followed to its end), on Windows the COM name.
std::string portDeviceName(const std::string& portName, const std::string& portsFolder);

} // namespace nv
