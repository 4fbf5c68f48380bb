// nv820 show: everything a table file holds, by name; --json for scripts.

#include "cli/cli_context.h"
#include "cli/json_text.h"
#include "report/key_row.h"
#include "report/named_fields.h"
#include "cli/table_io.h"

#include "cli/name_option.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

namespace nv::cli {

namespace {

// Gives the section heading that showText prints above each run of fields in one group.
const char* groupName(FieldGroup group) {
    switch (group) {
    case FieldGroup::Key: return "keys";
    case FieldGroup::Config: return "config";
    case FieldGroup::Synth: return "synth";
    }
    // Reached only for a value outside the three enumerators, which is then shown under the
    // configuration heading.
    return "config";
}


// Every field under its stable identifier, so that scripts outlive a
// reworded caption: keys as an array of rows, the rest by group.
nlohmann::ordered_json showJson(const UnitImage& image) {
    using Json = nlohmann::ordered_json;
    Json keys = Json::array();
    Json config = Json::object();
    Json words = Json::array();
    Json fields = Json::object();
    // Left as JSON null when no field is named frequency_hz, so the output still has that key.
    Json frequency;
    for (const NamedField& f : namedFields(image)) {
        // Splits "a.b" into owner "a" and member "b"; with no dot, find gives npos, so owner is
        // the whole id and npos + 1 wraps to 0, making member the whole id as well.
        const std::size_t dot = f.id.find('.');
        const std::string owner = f.id.substr(0, dot);
        const std::string member = f.id.substr(dot + 1);
        switch (f.group) {
        case FieldGroup::Key:
            // A new row starts whenever the owner changes, so one key's fields must come one after
            // another from namedFields; if they were split up, that key would get two rows. index
            // is 1-based, while keyName takes the 0-based position.
            if (keys.empty() || keys.back()["id"] != owner) {
                const int key = static_cast<int>(keys.size());
                keys.push_back({{"index", key + 1}, {"id", owner}, {"key", keyName(key)}});
            }
            keys.back()[member] = f.data;
            break;
        case FieldGroup::Config: config[member] = f.data; break;
        case FieldGroup::Synth:
            // The frequency goes to the top level, uncompared synth fields are kept in order as
            // raw register words, and compared ones are keyed by member name.
            if (member == "frequency_hz") frequency = f.data;
            else if (!f.compared) words.push_back(f.data);
            else fields[member] = f.data;
            break;
        }
    }
    Json out;
    out["keys"] = keys;
    out["config"] = config;
    out["frequency_hz"] = frequency;
    out["register_words"] = words;
    out["register_fields"] = fields;
    return out;
}

void showText(std::ostream& out, const UnitImage& image) {
    // first forces a heading before the first field, whatever last starts as; after that, a
    // heading with a blank line before it is printed each time the group changes.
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

// The options live in shared_ptrs because CLI11 writes into them at parse time and the lambdas
// read them after this function has returned.
void addShowCommand(CLI::App& app, CliContext& context, CommandAction& action) {
    auto file = std::make_shared<std::string>();
    auto json = std::make_shared<bool>(false);
    CLI::App* sub = app.add_subcommand(
        "show", "Show every key, every configuration field, the frequency and the register words of a table file");
    sub->add_option("file", *file, "The table file (.tbl); - for the standard input")->check(nonEmptyName())->required();
    sub->add_flag("--json", *json, "Print JSON instead of text");
    sub->callback([&context, &action, file, json] {
        // The callback only stores the work in action; the table is loaded and printed later, when
        // the caller runs action.
        action = [&context, file, json] {
            const UnitImage image = loadTable(*file);
            if (*json) context.out << jsonText(showJson(image)) << "\n";
            else showText(context.out, image);
            return exitStatus(ExitCode::Done);
        };
    });
}

} // namespace nv::cli
