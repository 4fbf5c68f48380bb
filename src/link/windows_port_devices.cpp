#include "link/windows_port_devices.h"

#include <algorithm>
#include <cctype>

namespace nv {

namespace {

std::string upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

bool sameName(const std::string& a, const std::string& b) { return upper(a) == upper(b); }

// The four hex digits after "VID_" or "PID_" in an id, "" when not there.
std::string idField(const std::string& id, const std::string& key) {
    const std::string text = upper(id);
    const std::size_t at = text.find(key);
    if (at == std::string::npos || at + key.size() + 4 > text.size()) return {};
    std::string digits = text.substr(at + key.size(), 4);
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); }))
        return {};
    for (char& c : digits) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return digits;
}

// Windows writes a USB device's instance id as USB\VID_v&PID_p\<serial>, and
// FTDI's own bus as FTDIBUS\VID_v+PID_p+<serial><port letter>\0000. Where the
// device has no serial number Windows makes up the last part from where it
// is plugged in ("5&1a2b3c4&0&2"), which is no serial number.
std::string serialNumberOf(const std::string& instanceId) {
    const std::string text = upper(instanceId);
    if (text.starts_with("USB\\")) {
        const std::size_t last = instanceId.rfind('\\');
        const std::string tail = instanceId.substr(last + 1);
        if (last <= 4 || tail.empty() || tail.find('&') != std::string::npos) return {};
        return tail;
    }
    if (text.starts_with("FTDIBUS\\")) {
        const std::size_t end = instanceId.find('\\', 8);
        const std::string middle = instanceId.substr(8, end == std::string::npos ? std::string::npos : end - 8);
        const std::size_t plus = middle.rfind('+');
        if (plus == std::string::npos || middle.find("PID_") > plus) return {};
        return middle.substr(plus + 1);
    }
    return {};
}

bool isUsbId(const std::string& id) {
    const std::string text = upper(id);
    return text.starts_with("USB\\") || text.starts_with("FTDIBUS\\") || text.find("VID_") != std::string::npos;
}

void addRecordNames(SerialDevice& device, const WindowsPortRecord& record) {
    device.friendlyName = record.friendlyName;
    device.manufacturer = record.manufacturer;
    const auto takeIds = [&device](const std::string& id) {
        if (device.usb || !isUsbId(id)) return;
        const std::string vendor = idField(id, "VID_");
        const std::string product = idField(id, "PID_");
        if (vendor.empty() || product.empty()) return;
        device.usb = true;
        device.vendorId = vendor;
        device.productId = product;
    };
    takeIds(record.instanceId);
    for (const std::string& id : record.hardwareIds) takeIds(id);
    if (device.usb) device.serialNumber = serialNumberOf(record.instanceId);
}

} // namespace

SerialDevice windowsSerialDevice(const PresentPort& port, const std::vector<WindowsPortRecord>& records) {
    SerialDevice device;
    device.devnode = "\\\\.\\" + port.portName;
    if (!port.dosDevice.empty()) device.product = "serial port " + port.dosDevice;
    const auto record = std::find_if(records.begin(), records.end(),
                                     [&](const WindowsPortRecord& r) { return sameName(r.portName, port.portName); });
    if (record != records.end()) addRecordNames(device, *record);
    return device;
}

std::vector<SerialDevice> windowsSerialDevices(const std::vector<PresentPort>& ports,
                                               const std::vector<WindowsPortRecord>& records) {
    std::vector<SerialDevice> devices;
    for (const PresentPort& port : ports) devices.push_back(windowsSerialDevice(port, records));
    return devices;
}

} // namespace nv
