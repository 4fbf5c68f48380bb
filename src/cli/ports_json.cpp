#include "cli/ports_json.h"

namespace nv::cli {

// Builds one device's object with device, title and access always present, in that order.
// stable_name, manufacturer and serial_number appear only when non-empty, and the USB ids only for
// USB devices.
nlohmann::ordered_json deviceJson(const SerialDevice& device) {
    nlohmann::ordered_json out = {{"device", device.devnode},
                                  {"title", deviceTitle(device)},
                                  {"access", accessText(device.access)}};
    if (!device.byIdPath.empty()) out["stable_name"] = device.byIdPath;
    if (!device.manufacturer.empty()) out["manufacturer"] = device.manufacturer;
    if (device.usb) {
        out["usb_vendor_id"] = device.vendorId;
        out["usb_product_id"] = device.productId;
        if (!device.serialNumber.empty()) out["serial_number"] = device.serialNumber;
    }
    return out;
}

} // namespace nv::cli
