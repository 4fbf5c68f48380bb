// nv820 diff: two table files, field by field.

#include "cli/cli_context.h"
#include "cli/json_text.h"
#include "report/field_diff.h"
#include "cli/table_io.h"

#include "cli/name_option.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

namespace nv::cli {

void addDiffCommand(CLI::App& app, CliContext& context, CommandAction& action) {
    // Shared pointers keep the two file names and the flag alive until the action runs after
    // parsing.
    auto files = std::make_shared<std::pair<std::string, std::string>>();
    auto json = std::make_shared<bool>(false);
    CLI::App* sub = app.add_subcommand("diff", "Show the fields in which two table files differ; exit 1 when they do");
    sub->add_option("A", files->first, "The first table file")->check(nonEmptyName())->required();
    sub->add_option("B", files->second, "The second table file")->check(nonEmptyName())->required();
    sub->add_flag("--json", *json, "Print the differences as one JSON document");
    sub->callback([&context, &action, files, json] {
        action = [&context, files, json] {
            const UnitImage a = loadTable(files->first);
            const UnitImage b = loadTable(files->second);
            // The order matters: A is the from side and B the to side of each difference.
            const std::vector<FieldDifference> differences = fieldDifferences(a, b);
            // In JSON, "differ" is true exactly when the list is not empty, so a reader need not
            // count the entries.
            if (*json) {
                // Each difference by its field, with the text form's line; from is A, to is B.
                const nlohmann::ordered_json doc = {{"command", "diff"},
                                                    {"a", files->first},
                                                    {"b", files->second},
                                                    {"differ", !differences.empty()},
                                                    {"differences", differencesJson(differences)}};
                context.out << jsonText(doc) << "\n";
            } else {
                for (const FieldDifference& d : differences) context.out << d.line << "\n";
            }
            // This gives status 1 when any field differs and 0 when none differ, as the exit code
            // footer lists it.
            return exitStatus(differences.empty() ? ExitCode::Done : ExitCode::Refused);
        };
    });
}

} // namespace nv::cli
