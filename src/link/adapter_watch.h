#pragma once
// A serial adapter plugged in while the tool runs, found by listing the
// devices again and comparing with the last listing: no port is opened and
// no byte is sent to find it. The window says so in its status bar and lets
// one click choose it.
//
// When to look again is the caller's: on Linux when udev's monitor
// (makeSerialDeviceMonitor) tells of a change, on Windows, which sends no
// such notice here, on a timer; there the system's list of COM names
// (HKLM\HARDWARE\DEVICEMAP\SERIALCOMM) is compared first, and the devices
// are listed again only when it changed, so a look costs one registry read.

#include "link/serial_devices.h"

#include <functional>
#include <set>
#include <string>
#include <vector>

namespace nv {

struct PluggedAdapter {
    SerialDevice device;
    // "COM4" when a COM name leads to it: Windows always gives one; on Linux
    // only a ports-folder link made earlier for this adapter does.
    std::string portName;
};

// "USB serial adapter (FTDI FT232R USB UART) plugged in: COM 4", or with the
// device's node where no COM name leads to it ("... plugged in: /dev/ttyUSB0").
std::string pluggedAdapterText(const PluggedAdapter& adapter);

class AdapterWatch {
public:
    using ListDevices = std::function<SerialDeviceListing()>;
    using ComNamesOf = std::function<std::vector<std::string>(const SerialDevice&)>;
    // A cheap sign of change (the system's COM names); lookAgain lists the
    // devices only when it differs from the last. Empty: list every time.
    using ChangeStamp = std::function<std::string()>;

    // The devices present now are known: only what comes after is news.
    AdapterWatch(ListDevices list, ComNamesOf comNames, ChangeStamp stamp = {});

    // The devices that were not there at the last look, in listing order. A
    // device unplugged is forgotten, so plugging it in again is news again.
    // A listing that failed changes nothing known.
    std::vector<PluggedAdapter> lookAgain();

private:
    std::set<std::string> present();

    ListDevices m_list;
    ComNamesOf m_comNames;
    ChangeStamp m_stamp;
    std::string m_lastStamp;
    std::set<std::string> m_known;
};

// The watch over this machine's serial devices. portsFolder is where COM
// names lead on Linux (the window's and nv820's ports folder).
AdapterWatch systemAdapterWatch(const std::string& portsFolder);

} // namespace nv
