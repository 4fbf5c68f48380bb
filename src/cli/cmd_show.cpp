// nv820 show: everything a table file holds, by name; --json for scripts.

#include "cli/cli_context.h"
#include "cli/key_csv.h"
#include "cli/key_row.h"
#include "cli/named_fields.h"
#include "cli/table_io.h"
#include "config/value_codes.h"

#include "config/unit_text.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

namespace nv::cli {

namespace {

const char* groupName(FieldGroup group) {
    switch (group) {
    case FieldGroup::Key: return "keys";
    case FieldGroup::Config: return "config";
    case FieldGroup::Synth: return "synth";
    }
    return "config";
}


nlohmann::ordered_json showJson(const UnitImage& image) {
    nlohmann::ordered_json keys = nlohmann::ordered_json::array();
    for (int key = 0; key < kKeyCount; ++key) {
        const KeyRow row = keyRow(image, key);
        keys.push_back({{"index", row.index},
                        {"key", keyName(key)},
                        {"capcode", utf8FromUnitText(row.capcode)},
                        {"type", codeText(kMessageTypes, row.typeCode)},
                        {"function_bits", row.functionBits},
                        {"canned", row.canned},
                        {"baud", codeText(kBaudCodes, row.baudCode)},
                        {"message", utf8FromUnitText(row.message)},
                        {"message_length", row.messageLength}});
    }
    nlohmann::ordered_json config = nlohmann::ordered_json::object();
    nlohmann::ordered_json synth = nlohmann::ordered_json::object();
    nlohmann::ordered_json words = nlohmann::ordered_json::array();
    std::string frequency;
    for (const NamedField& f : namedFields(image)) {
        if (f.group == FieldGroup::Config) config[f.name] = f.value;
        if (f.group != FieldGroup::Synth) continue;
        if (f.name == "Frequency") frequency = f.value;
        else if (!f.compared) words.push_back(f.value);
        else synth[f.name] = f.value;
    }
    nlohmann::ordered_json out;
    out["keys"] = keys;
    out["config"] = config;
    out["frequency_hz"] = frequency;
    out["register_words"] = words;
    out["register_fields"] = synth;
    return out;
}

void showText(std::ostream& out, const UnitImage& image) {
    FieldGroup last = FieldGroup::Synth;
    bool first = true;
    for (const NamedField& f : namedFields(image)) {
        if (first || f.group != last) {
            out << (first ? "" : "\n") << "[" << groupName(f.group) << "]\n";
            first = false;
            last = f.group;
        }
        out << f.name << ": " << f.value << "\n";
    }
}

} // namespace

void addShowCommand(CLI::App& app, CliContext& context, CommandAction& action) {
    auto file = std::make_shared<std::string>();
    auto json = std::make_shared<bool>(false);
    CLI::App* sub = app.add_subcommand(
        "show", "Show every key, every configuration field, the frequency and the register words of a table file");
    sub->add_option("file", *file, "The table file (.tbl); - for the standard input")->required();
    sub->add_flag("--json", *json, "Print JSON instead of text");
    sub->callback([&context, &action, file, json] {
        action = [&context, file, json] {
            const UnitImage image = loadTable(*file);
            if (*json) context.out << showJson(image).dump(2) << "\n";
            else showText(context.out, image);
            return exitStatus(ExitCode::Done);
        };
    });
}

} // namespace nv::cli
