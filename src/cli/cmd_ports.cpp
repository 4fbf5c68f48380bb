// nv820 ports: where COM1..COM16 lead, and every serial device present with
// its names and whether it can be used now. The words are the shared serial
// device library's, so the window and nv820 describe a port alike.

#include "cli/cli_context.h"
#include "cli/json_text.h"
#include "cli/ports_json.h"
#include "link/serial_devices.h"

#include <CLI/CLI.hpp>

namespace nv::cli {

namespace {

// Pads with spaces up to width; longer text is returned unchanged.
std::string padded(std::string text, std::size_t width) {
    if (text.size() < width) text.resize(width, ' ');
    return text;
}

// The COM names' lines: the shared summary, and for a port that leads to a
// device whether that device is free now.
void listComPorts(std::ostream& out, const std::string& portsFolder, const std::vector<SerialDevice>& devices) {
    out << "COM ports (ports folder " << portsFolder << "):\n";
    // Each COM name is resolved against the devices already listed, so the devices are not scanned
    // a second time.
    for (ComPortTarget& t : resolveAllComPorts(portsFolder, devices)) {
        std::string line = "  " + comPortSummary(t);
        // The access is shown only when the COM name leads to a device that is present.
        if (t.device) {
            DeviceAccess access = t.device->access;
            // Access left unknown by the earlier probe of the whole listing is probed again here
            // through this port's own path.
            if (access == DeviceAccess::Unknown) access = probeAccess(t.devicePath);
            // Padding to 60 puts the access words in one column; a longer summary simply gets the
            // two spaces.
            line = padded(line, 60) + "  " + accessText(access);
        }
        out << line << "\n";
    }
}

void listDevices(std::ostream& out, const std::string& portsFolder, const SerialDeviceListing& listing) {
    out << "\nSerial devices present:\n";
    // When the listing failed, only the error is shown; there is no "none" line and no device
    // lines.
    if (!listing.error.empty()) {
        out << "  (the list could not be had: " << listing.error << ")\n";
        return;
    }
    if (listing.devices.empty()) out << "  none\n";
    for (const SerialDevice& d : listing.devices) {
        out << "  " << d.devnode << ": " << deviceTitle(d);
        // USB devices show their vendor and product ids in brackets, and a serial number only when
        // one is known.
        if (d.usb) {
            out << " [" << d.vendorId << ":" << d.productId << "]";
            if (!d.serialNumber.empty()) out << ", serial number " << d.serialNumber;
        }
        out << ", " << accessText(d.access);
        const std::vector<std::string> names = comPortsLeadingTo(d, portsFolder);
        // The names are joined in order: {COM3, COM5} gives ", as COM3 and COM5".
        for (std::size_t i = 0; i < names.size(); ++i) out << (i == 0 ? ", as " : " and ") << names[i];
        out << "\n";
        if (!d.byIdPath.empty()) out << "      " << d.byIdPath << "\n";
    }
}

// Mirrors the text listing: the same resolution and probing, with "device" only when a path is
// known and "access" only when the device is present.
nlohmann::ordered_json portsJson(const std::string& portsFolder, const SerialDeviceListing& listing) {
    nlohmann::ordered_json comPorts = nlohmann::ordered_json::array();
    for (ComPortTarget& t : resolveAllComPorts(portsFolder, listing.devices)) {
        nlohmann::ordered_json port = {{"name", t.portName}, {"summary", comPortSummary(t)}};
        if (!t.devicePath.empty()) port["device"] = t.devicePath;
        if (t.device) {
            DeviceAccess access = t.device->access;
            if (access == DeviceAccess::Unknown) access = probeAccess(t.devicePath);
            port["access"] = accessText(access);
        }
        comPorts.push_back(port);
    }
    nlohmann::ordered_json devices = nlohmann::ordered_json::array();
    for (const SerialDevice& d : listing.devices) {
        nlohmann::ordered_json device = deviceJson(d);
        device["com_ports"] = comPortsLeadingTo(d, portsFolder);
        devices.push_back(device);
    }
    nlohmann::ordered_json out = {{"command", "ports"}, {"ports_folder", portsFolder}, {"com_ports", comPorts},
                                  {"devices", devices}};
    // The key appears only when the listing failed, so its absence means the device list is
    // complete.
    if (!listing.error.empty()) out["listing_error"] = listing.error;
    return out;
}

} // namespace

void addPortsCommand(CLI::App& app, CliContext& context, CommandAction& action) {
    CLI::App* sub = app.add_subcommand(
        "ports", "List COM1..COM16 with the device each leads to, and every serial device present, free or busy");
    auto json = std::make_shared<bool>(false);
    sub->add_flag("--json", *json, "Print the list as one JSON document");
    sub->callback([&context, &action, json] {
        action = [&context, json] {
            // The devices are listed and probed once, and both the JSON and the text output use
            // this one listing.
            SerialDeviceListing listing = listSerialDevices();
            probeAccess(listing.devices);
            if (*json) {
                context.out << jsonText(portsJson(context.portsFolder, listing)) << "\n";
                return exitStatus(ExitCode::Done);
            }
            listComPorts(context.out, context.portsFolder, listing.devices);
            listDevices(context.out, context.portsFolder, listing);
            // The hint points a COM name at a stable by-id device path, such as the ones printed
            // under each device.
            context.out << "\nPoint a COM name at a device: ln -sf /dev/serial/by-id/<name> " << context.portsFolder
                        << "/COM3\n";
            return exitStatus(ExitCode::Done);
        };
    });
}

} // namespace nv::cli
