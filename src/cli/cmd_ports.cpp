// nv820 ports: where COM1..COM16 lead, and whether each can be used now.

#include "cli/cli_context.h"
#include "cli/port_target.h"
#include "link/port_names.h"

#include <CLI/CLI.hpp>

#include <filesystem>

namespace nv::cli {

void addPortsCommand(CLI::App& app, CliContext& context, CommandAction& action) {
    CLI::App* sub = app.add_subcommand("ports", "List COM1..COM16 with the device each leads to, and whether it is free");
    sub->callback([&context, &action] {
        action = [&context] {
            std::ostream& out = context.out;
            out << "Ports folder: " << context.portsFolder << "\n";
            for (int i = 0; i < 16; ++i) {
                const PortTarget t = portTarget(portNameForIndex(i), context.portsFolder);
                std::error_code ec;
                const bool linked = std::filesystem::exists(std::filesystem::symlink_status(
                                                                std::filesystem::path(context.portsFolder) / t.label, ec));
                std::string state;
                if (!std::filesystem::exists(t.device, ec)) state = "missing";
                else if (const auto problem = portProblem(t)) state = problem->find("busy") != std::string::npos ? "busy" : "unusable";
                else state = "free";
                std::string label = t.label;
                label.resize(7, ' ');
                std::string device = t.device + (linked ? " (ports folder)" : "");
                if (device.size() < 48) device.resize(48, ' ');
                out << label << device << " " << state << "\n";
            }
            return exitStatus(ExitCode::Done);
        };
    });
}

} // namespace nv::cli
