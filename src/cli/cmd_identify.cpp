// nv820 identify: what unit is on the port, and whether its data check out.

#include "cli/cli_context.h"
#include "cli/help_texts.h"
#include "cli/json_text.h"
#include "cli/unit_records.h"
#include "cli/unit_runner.h"
#include "config/config_block.h"
#include "config/unit_text.h"

#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>

namespace nv::cli {

namespace {

// Formats the value as 0x followed by four upper-case hex digits, so 4660 gives "0x1234"; the
// 8-byte buffer holds those six characters and the terminator.
std::string hex16(std::uint16_t v) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%04X", v);
    return text;
}

// Filled by identify from the unit's read blocks, then read by the action after runOnUnits
// returns.
struct Identity {
    std::string modelName;       // empty for an unprogrammed model record
    std::uint16_t configSum = 0;   // of the configuration block the unit holds
    std::uint16_t recordSum = 0;   // the sum its model record carries
    int diziModel = 1;             // config byte 100: 0 names an NV820, not the Zeda
    bool complete = false;       // the unit's blocks were read: the fields above hold
};

// The unit's own blocks, and the identification's verdict on them.
Outcome identify(UnitSession& s, Identity& identity, UnitResult& result) {
    // An old model returns before anything is read, which leaves complete false, so no fields are
    // printed.
    const DeviceResult& id = s.identification();
    if (id.kind == DeviceResultKind::OldModel) return outcomeOf(id, "Identification");
    // A failed read also returns with complete false, and its outcome becomes the unit's result.
    if (Outcome r = s.read(); !r.ok()) return r;
    const auto& record = s.image().modelImage;
    // The name is the bytes before the first zero in the first kNameSize bytes; with no zero in
    // that span it takes all kNameSize bytes, and a blank span leaves it empty.
    const auto nameEnd = std::find(record.begin(), record.begin() + model::kNameSize, Byte{0});
    if (!isBlank(std::span(record).first(model::kNameSize))) identity.modelName.assign(record.begin(), nameEnd);
    identity.configSum = s.image().configSum();
    // The sum is stored low byte first: 0x34 at kSumLow and 0x12 at kSumHigh give 0x1234.
    identity.recordSum = static_cast<std::uint16_t>(record[model::kSumLow] | (record[model::kSumHigh] << 8));
    identity.diziModel = s.image().configByte(cfg::kDiziModel);
    // Set before the verdicts below, so a failed identification or an erased record still shows
    // the fields read.
    identity.complete = true;
    result.model = utf8FromUnitText(identity.modelName);
    if (!id.ok()) return outcomeOf(id, "Identification");
    // A unit that otherwise checks out but whose model record has no name is reported as partly
    // written.
    if (identity.modelName.empty()) return partlyWrittenOutcome();
    return {};
}

} // namespace

void addIdentifyCommand(CLI::App& app, CliContext& context, CommandAction& action) {
    auto port = std::make_shared<std::string>();
    auto json = std::make_shared<bool>(false);
    CLI::App* sub = app.add_subcommand("identify", "Show the unit's model, firmware version and configuration sum check");
    sub->add_option("--port,-p", *port, help::kOnePort)->required();
    sub->add_flag("--json", *json, "Print the result as one JSON document");
    sub->callback([&context, &action, port, json] {
        action = [&context, port, json] {
            const std::vector<PortTarget> targets = portTargets({*port}, context.portsFolder);
            Identity identity;
            // identity is captured by reference, and with one target results[0] is that port's
            // result.
            const auto results = runOnUnits(context, targets, [&](UnitSession& s, CliUiHooks&, UnitResult& result) {
                return identify(s, identity, result);
            });
            const UnitResult& result = results[0];
            if (*json) {
                nlohmann::ordered_json doc = resultsJson("identify", finalStatus(results), results);
                // The unit's fields are added only when its blocks were read; otherwise the
                // document holds only the common result fields.
                if (identity.complete) {
                    doc["model"] = identity.modelName.empty() ? nlohmann::ordered_json(nullptr)
                                                              : nlohmann::ordered_json(utf8FromUnitText(identity.modelName));
                    doc["firmware"] = result.firmware.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(result.firmware);
                    doc["config_sum"] = identity.configSum;
                    doc["record_sum"] = identity.recordSum;
                    doc["checks_out"] = result.outcome.ok();
                    doc["dizi_model"] = identity.diziModel;
                }
                context.out << jsonText(doc) << "\n";
                return finalStatus(results);
            }
            if (identity.complete) {
                std::ostream& out = context.out;
                std::error_code ec;
                // canonical follows links, such as a COM name leading to a device node; on failure
                // the device path is shown as given.
                const auto device = std::filesystem::canonical(targets[0].device, ec);
                out << "Port:               " << targets[0].label << " (" << (ec ? targets[0].device : device.string()) << ")\n";
                out << "Model:              " << (identity.modelName.empty() ? "(none: the model record is erased)" : utf8FromUnitText(identity.modelName)) << "\n";
                out << "Firmware version:   " << (result.firmware.empty() ? "(none)" : result.firmware) << "\n";
                // One verdict, the same as the exit status.
                const char* check = result.outcome.ok()                           ? "checks out"
                                    : identity.modelName.empty()                  ? "not checked (no model record)"
                                    : identity.configSum == identity.recordSum    ? "sum matches, but the model is not NV820Dizi"
                                                                                  : "DOES NOT MATCH";
                out << "Configuration sum:  " << hex16(identity.configSum) << ", model record " << hex16(identity.recordSum)
                    << ": " << check << "\n";
                // Read's warning says "not NV820 Zeda" for this flag alone; the
                // model record decides what write does, and write takes the unit.
                if (identity.diziModel == 0)
                    out << "Zeda flag:          0 (diziModel): the configuration calls the unit an NV820; write takes it "
                           "and sets the flag from the table\n";
            }
            // The text form returns the same status as the JSON form.
            return finalStatus(results);
        };
    });
}

} // namespace nv::cli
