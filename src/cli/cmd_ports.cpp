// nv820 ports: where COM1..COM16 lead, and every serial device present with
// its names and whether it can be used now. The words are the shared serial
// device library's, so the window and nv820 describe a port alike.

#include "cli/cli_context.h"
#include "link/serial_devices.h"

#include <CLI/CLI.hpp>

namespace nv::cli {

namespace {

std::string padded(std::string text, std::size_t width) {
    if (text.size() < width) text.resize(width, ' ');
    return text;
}

// The COM names' lines: the shared summary, and for a port that leads to a
// device whether that device is free now.
void listComPorts(std::ostream& out, const std::string& portsFolder, const std::vector<SerialDevice>& devices) {
    out << "COM ports (ports folder " << portsFolder << "):\n";
    for (ComPortTarget& t : resolveAllComPorts(portsFolder, devices)) {
        std::string line = "  " + comPortSummary(t);
        if (t.device) {
            DeviceAccess access = t.device->access;
            if (access == DeviceAccess::Unknown) access = probeAccess(t.devicePath);
            line = padded(line, 60) + "  " + accessText(access);
        }
        out << line << "\n";
    }
}

void listDevices(std::ostream& out, const std::string& portsFolder, const SerialDeviceListing& listing) {
    out << "\nSerial devices present:\n";
    if (!listing.error.empty()) {
        out << "  (the list could not be had: " << listing.error << ")\n";
        return;
    }
    if (listing.devices.empty()) out << "  none\n";
    for (const SerialDevice& d : listing.devices) {
        out << "  " << d.devnode << ": " << deviceTitle(d);
        if (d.usb) {
            out << " [" << d.vendorId << ":" << d.productId << "]";
            if (!d.serialNumber.empty()) out << ", serial number " << d.serialNumber;
        }
        out << ", " << accessText(d.access);
        const std::vector<std::string> names = comPortsLeadingTo(d, portsFolder);
        for (std::size_t i = 0; i < names.size(); ++i) out << (i == 0 ? ", as " : " and ") << names[i];
        out << "\n";
        if (!d.byIdPath.empty()) out << "      " << d.byIdPath << "\n";
    }
}

} // namespace

void addPortsCommand(CLI::App& app, CliContext& context, CommandAction& action) {
    CLI::App* sub = app.add_subcommand(
        "ports", "List COM1..COM16 with the device each leads to, and every serial device present, free or busy");
    sub->callback([&context, &action] {
        action = [&context] {
            SerialDeviceListing listing = listSerialDevices();
            probeAccess(listing.devices);
            listComPorts(context.out, context.portsFolder, listing.devices);
            listDevices(context.out, context.portsFolder, listing);
            context.out << "\nPoint a COM name at a device: ln -sf /dev/serial/by-id/<name> " << context.portsFolder
                        << "/COM3\n";
            return exitStatus(ExitCode::Done);
        };
    });
}

} // namespace nv::cli
