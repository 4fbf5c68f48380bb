// nv820 identify: what unit is on the port, and whether its data check out.

#include "cli/cli_context.h"
#include "cli/unit_runner.h"

#include <CLI/CLI.hpp>

#include <cstdio>
#include <filesystem>

namespace nv::cli {

namespace {

std::string hex16(std::uint16_t v) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%04X", v);
    return text;
}

} // namespace

void addIdentifyCommand(CLI::App& app, CliContext& context, CommandAction& action) {
    auto port = std::make_shared<std::string>();
    CLI::App* sub = app.add_subcommand("identify", "Show the unit's model, firmware version and configuration sum check");
    sub->add_option("--port,-p", *port, "The unit's port: COM1..COM16 or a device path")->required();
    sub->callback([&context, &action, port] {
        action = [&context, port] {
            const std::vector<PortTarget> targets = portTargets({*port}, context.portsFolder);
            Identity identity;
            const auto results = runOnUnits(context, targets, [&](UnitSession& s, CliUiHooks&, std::string&) {
                return s.identify(identity);
            });
            const Outcome& outcome = results[0].outcome;
            if (identity.complete) {
                std::ostream& out = context.out;
                std::error_code ec;
                const auto device = std::filesystem::canonical(targets[0].device, ec);
                out << "Port:               " << targets[0].label << " (" << (ec ? targets[0].device : device.string()) << ")\n";
                out << "Model:              " << (identity.modelName.empty() ? "(unprogrammed)" : identity.modelName) << "\n";
                out << "Firmware version:   " << (identity.firmware.empty() ? "(none)" : identity.firmware) << "\n";
                const char* check = identity.modelName.empty()                   ? "not checked (unprogrammed unit)"
                                    : identity.configSum == identity.recordSum ? "checks out"
                                                                               : "DOES NOT MATCH";
                out << "Configuration sum:  " << hex16(identity.configSum) << ", model record " << hex16(identity.recordSum)
                    << ": " << check << "\n";
            }
            return exitStatus(outcome.code);
        };
    });
}

} // namespace nv::cli
