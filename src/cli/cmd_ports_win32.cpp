// nv820 ports on Windows: every COM port the system has, named as the Device
// Manager names it (friendly name, maker, USB ids and serial number), and
// whether it can be used now. Windows gives the numbers, so the advice is
// where to change them, not a ports folder.

#include "cli/cli_context.h"
#include "cli/json_text.h"
#include "cli/ports_json.h"
#include "link/serial_devices.h"

#include <CLI/CLI.hpp>

namespace nv::cli {

void addPortsCommand(CLI::App& app, CliContext& context, CommandAction& action) {
    CLI::App* sub = app.add_subcommand(
        "ports", "List every COM port present with the device behind it as Windows names it, free or busy");
    auto json = std::make_shared<bool>(false);
    sub->add_flag("--json", *json, "Print the list as one JSON document");
    sub->callback([&context, &action, json] {
        action = [&context, json] {
            SerialDeviceListing listing = listSerialDevices();
            probeAccess(listing.devices);
            if (*json) {
                nlohmann::ordered_json devices = nlohmann::ordered_json::array();
                for (const SerialDevice& d : listing.devices) {
                    nlohmann::ordered_json device = deviceJson(d);
                    device["com_port"] = d.devnode.substr(d.devnode.rfind('\\') + 1);
                    devices.push_back(device);
                }
                context.out << jsonText(nlohmann::ordered_json{{"command", "ports"}, {"devices", devices}}) << "\n";
                return exitStatus(ExitCode::Done);
            }
            context.out << "COM ports present:\n";
            if (listing.devices.empty()) context.out << "  none\n";
            for (const SerialDevice& d : listing.devices) {
                const std::string name = d.devnode.substr(d.devnode.rfind('\\') + 1);
                context.out << "  " << name << ": " << deviceTitle(d);
                if (!d.manufacturer.empty() && deviceTitle(d).find(d.manufacturer) == std::string::npos)
                    context.out << ", made by " << d.manufacturer;
                if (d.usb) {
                    context.out << " [" << d.vendorId << ":" << d.productId << "]";
                    if (!d.serialNumber.empty()) context.out << ", serial number " << d.serialNumber;
                }
                context.out << ", " << accessText(d.access) << "\n";
            }
            context.out << "\n" << comNamesHeading("") << "\n"
                        << "  Device Manager > Ports (COM & LPT) > the port's Properties > Port Settings > Advanced\n";
            return exitStatus(ExitCode::Done);
        };
    });
}

} // namespace nv::cli
