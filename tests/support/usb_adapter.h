#pragma once
// A USB serial adapter as udev describes one, for device lists made by hand.

#include "link/serial_devices.h"

#include <string>

namespace nv::test {

inline SerialDevice usbAdapter(const std::string& devnode, const std::string& byIdPath = {}) {
    SerialDevice device;
    device.devnode = devnode;
    device.byIdPath = byIdPath;
    device.usb = true;
    device.vendorId = "0403";
    device.productId = "6001";
    device.manufacturer = "FTDI";
    device.product = "FT232R USB UART";
    device.serialNumber = "A50285BI";
    device.driver = "ftdi_sio";
    return device;
}

} // namespace nv::test
