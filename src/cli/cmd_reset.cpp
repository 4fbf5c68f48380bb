// nv820 reset: the reset text, which restarts the unit with what it holds.

#include "cli/cli_context.h"
#include "cli/help_texts.h"
#include "cli/json_text.h"
#include "cli/unit_records.h"
#include "cli/unit_runner.h"

#include <CLI/CLI.hpp>

namespace nv::cli {

void addResetCommand(CLI::App& app, CliContext& context, CommandAction& action) {
    auto port = std::make_shared<std::string>();
    auto json = std::make_shared<bool>(false);
    CLI::App* sub = app.add_subcommand("reset", "Reset the unit (it restarts with what it holds)");
    sub->add_option("--port,-p", *port, help::kOnePort)->required();
    sub->add_flag("--json", *json, "Print the result as one JSON document");
    sub->callback([&context, &action, port, json] {
        action = [&context, port, json] {
            const auto results = runOnUnits(context, portTargets({*port}, context.portsFolder),
                                            [](UnitSession& s, CliUiHooks&, UnitResult&) {
                                                // An OldModel unit is refused and its identification
                                                // is reported as the outcome. Any other
                                                // identification goes on to the reset text.
                                                if (s.identification().kind == DeviceResultKind::OldModel)
                                                    return outcomeOf(s.identification(), "Identification");
                                                return s.reset();
                                            });
            // The exit status is the same with or without --json; only the JSON document is extra.
            if (*json) context.out << jsonText(resultsJson("reset", finalStatus(results), results)) << "\n";
            return finalStatus(results);
        };
    });
}

} // namespace nv::cli
