// nv820 verify: whether the unit holds a table file, field by field, and
// the model record a write of it leaves.

#include "cli/cli_context.h"
#include "cli/help_texts.h"
#include "cli/json_text.h"
#include "report/field_diff.h"
#include "cli/table_io.h"
#include "cli/unit_records.h"
#include "cli/unit_runner.h"
#include "config/unit_text.h"

#include "cli/name_option.h"

#include <CLI/CLI.hpp>

#include <algorithm>

namespace nv::cli {

namespace {
struct VerifyOptions {
    std::string port;
    std::string file;
    bool json = false;
};

// What is wrong with the unit's model record, which a write leaves naming
// this model and carrying the sum of the configuration block written with it.
std::string modelRecordProblem(const UnitImage& unit) {
    const auto& record = unit.modelImage;
    if (isBlank(std::span(record).first(model::kNameSize)))
        return "Model record: erased (a write was cut short before its end)";
    UnitImage expected = unit;
    expected.buildModelRecord(false);
    if (!std::equal(record.begin(), record.begin() + model::kNameSize, expected.modelImage.begin()))
        return "Model record: does not name NV820Dizi";
    if (record[model::kSumLow] != expected.modelImage[model::kSumLow] ||
        record[model::kSumHigh] != expected.modelImage[model::kSumHigh])
        return "Model record: its sum does not match the configuration the unit holds";
    return {};
}
} // namespace

void addVerifyCommand(CLI::App& app, CliContext& context, CommandAction& action) {
    auto o = std::make_shared<VerifyOptions>();
    CLI::App* sub = app.add_subcommand("verify", "Compare what the unit holds with a table file; exit 1 when they differ");
    sub->add_option("--port,-p", o->port, help::kOnePort)->required();
    sub->add_option("file", o->file, "The table file (.tbl); - for the standard input")->check(nonEmptyName())->required();
    sub->add_flag("--json", o->json, "Print the result as one JSON document");
    sub->callback([&context, &action, o] {
        action = [&context, o] {
            const UnitImage table = loadTable(o->file);
            std::vector<FieldDifference> differences;
            const auto results = runOnUnits(context, portTargets({o->port}, context.portsFolder),
                                            [&](UnitSession& s, CliUiHooks& hooks, UnitResult& result) {
                                                result.tableFile = o->file;
                                                if (Outcome r = judgeForReading(s, hooks); !r.ok()) return r;
                                                Outcome r = s.read();
                                                if (!r.ok()) return r;
                                                result.model = utf8FromUnitText(modelNameOf(s.image()));
                                                // The configuration as the unit stores it: Read
                                                // puts the firmware's own version over its bytes.
                                                s.image().loadConfigFromImage();
                                                differences = fieldDifferences(table, s.image());
                                                // The version a table carries is the one of the unit it
                                                // was read from; the unit's own firmware decides what it
                                                // runs, so a table read from this very unit would
                                                // otherwise differ from it.
                                                std::erase_if(differences, [](const FieldDifference& d) {
                                                    return d.field.rfind("config.firmware", 0) == 0;
                                                });
                                                if (const std::string p = modelRecordProblem(s.image()); !p.empty())
                                                    differences.push_back({"model_record", p, nullptr, nullptr});
                                                if (!differences.empty())
                                                    return differsOutcome(o->file, differences.size());
                                                return r;
                                            });
            const bool compared = results[0].outcome.ok() || results[0].outcome.name == "differs";
            if (o->json) {
                const int status = finalStatus(results);
                nlohmann::ordered_json doc = resultsJson("verify", status, results);
                doc["file"] = o->file;
                if (compared) {
                    doc["holds"] = differences.empty();
                    doc["differences"] = differencesJson(differences);  // from is the table, to the unit
                }
                context.out << jsonText(doc) << "\n";
                return status;
            }
            if (!compared) return finalStatus(results);
            if (differences.empty()) {
                context.out << results[0].port << " holds " << o->file << "\n";
                return finalStatus(results);
            }
            context.out << results[0].port << " differs from " << o->file << " (file -> unit):\n";
            for (const FieldDifference& d : differences) context.out << "  " << d.line << "\n";
            return finalStatus(results);
        };
    });
}

} // namespace nv::cli
