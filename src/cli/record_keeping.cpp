/*
 * Decides where unit records go, fills a UnitResult with what an image holds, and turns each
 * result into a records::UnitRecord committed to the store. CliContext::openRecords must run
 * first, since keepRecord does nothing while context.records is empty. describeImage fills the
 * capcodes, frequency and digest that keepRecord later copies. After all units are done,
 * recordsLine sums up the notes keepRecord left on the results.
 */
#include "cli/record_keeping.h"

#include "cli/unit_records.h"

#include "common/home_folder.h"
#include "common/version.h"
#include "link/serial_devices.h"
#include "records/open_store.h"
#include "records/record_filter.h"
#include "records/sha256.h"
#include "records/station_identity.h"
#include "synth/frequency.h"
#include "synth/pll_register_set.h"
#include "synth/private_profile.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace nv::cli {

namespace {

// The [records] store of the settings file the window keeps too.
std::string settingsStore() {
    std::filesystem::path folder;
    // XDG_CONFIG_HOME is used only when it is an absolute path. Otherwise the home folder's
    // .config is used, and with no home folder no store is named.
    if (const char* config = std::getenv("XDG_CONFIG_HOME"); config != nullptr && *config == '/') {
        folder = config;
    } else if (const auto home = homeFolder()) {
        folder = *home / ".config";
    } else {
        return {};
    }
    std::ifstream in(folder / "nv820-zeda" / "nv820-zeda.conf", std::ios::binary);
    // A missing file and a missing store key both give the empty text, which means the default
    // store.
    if (!in) return {};
    std::ostringstream text;
    text << in.rdbuf();
    const std::string content = text.str();
    const ProfileText profile(content);
    return profile.find("records", "store").value_or("");
}

bool isOff(const std::string& where) { return where == "off" || where == "none"; }

} // namespace

std::string chosenRecordStore(const CliContext& context) {
    if (context.noRecords) return "off";
    // Precedence: --no-records, then --records, then a non-empty NV820_RECORDS, then the settings
    // file.
    if (!context.recordsWhere.empty()) return context.recordsWhere;
    if (const char* set = std::getenv("NV820_RECORDS"); set != nullptr && *set != '\0') return set;
    return settingsStore();
}

void CliContext::openRecords() {
    // Calling this again is a no-op once a store is open.
    if (records) return;
    const std::string where = chosenRecordStore(*this);
    if (isOff(where)) return;
    // Without a database of its own, a build keeps records only when asked
    // to, and then says it cannot.
    if (!records::recordsAvailable() && where.empty()) return;
    try {
        records = records::openRecordStore(where);
    } catch (const records::RecordError& e) {
        // A RecordError becomes bad input, so the command ends here with the store's own message.
        throw CliError(ExitCode::BadInput,
                       std::string(e.what()) + "; nothing was touched (--no-records runs without keeping records)");
    }
}

void describeImage(const UnitImage& image, UnitResult& result) {
    result.capcodes.clear();
    for (int key = 0; key < kKeyCount; ++key) {
        // Each key's entry starts with its capcode digits: kCapcodeDigits bytes at kKeyTable plus
        // kKeyEntrySize times the key number.
        const std::size_t at = db::kKeyTable + kKeyEntrySize * static_cast<std::size_t>(key);
        std::string digits(reinterpret_cast<const char*>(image.databaseImage.data() + at), kCapcodeDigits);
        // A key the unit holds nothing for (erased memory) has no capcode.
        const bool plain = std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; });
        result.capcodes.push_back(plain ? digits : "-");
    }
    const auto name = reinterpret_cast<const char*>(image.modelImage.data() + model::kName);
    std::string modelName(name, model::kNameSize);
    // The name ends at its first NUL within kNameSize bytes. A name with any byte outside
    // printable ASCII is recorded as empty.
    modelName = modelName.substr(0, modelName.find('\0'));
    const bool printable = std::all_of(modelName.begin(), modelName.end(), [](char c) { return c >= ' ' && c <= '~'; });
    result.modelRecord = printable ? modelName : "";
    // The register set works on an image of its own: unpacking only reads it.
    UnitImage copy = image;
    copy.loadConfigFromImage();
    PllRegisterSet registers(copy);
    registers.unpack();
    registers.setPrescalerFromRfP();
    const std::optional<std::int64_t> hz = frequencyFromFields(registers);
    result.frequency = hz ? std::to_string(*hz) : "";
    // A digest already set on the result is kept; only an empty one is computed from the image.
    if (result.tableSha256.empty()) {
        // The blocks in the order a write sends them.
        std::vector<std::uint8_t> bytes(image.configImage.begin(), image.configImage.end());
        bytes.insert(bytes.end(), image.databaseImage.begin(), image.databaseImage.end());
        bytes.insert(bytes.end(), image.modelImage.begin(), image.modelImage.end());
        result.tableSha256 = records::sha256Hex(bytes);
    }
}

void keepRecord(CliContext& context, const PortTarget& target, UnitResult& result) {
    if (!context.records) return;
    records::UnitRecord r;
    r.uid = records::newRecordUid();
    r.time = records::utcText(std::chrono::system_clock::now());
    r.station = records::stationName();
    r.user = records::userName();
    r.port = result.port;
    r.device = target.device;
    if (const auto device = describeNode(target.openPath)) {
        // The manufacturer alone when the product is empty, otherwise both joined by a blank.
        r.adapter = device->product.empty() ? device->manufacturer : device->manufacturer + " " + device->product;
        r.adapterSerial = device->serialNumber;
    }
    r.command = context.command;
    r.tableFile = result.tableFile;
    r.tableSha256 = result.tableSha256;
    r.capcodes = result.capcodes;
    r.frequency = result.frequency;
    r.firmware = result.firmware;
    // The model the unit reported wins; the name from its model block fills in when that is empty.
    r.model = result.model.empty() ? result.modelRecord : result.model;
    r.result = resultName(result);
    // A successful unit keeps its note as the detail and no unit state. A failed one keeps the
    // failure detail and the state it was left in.
    r.detail = result.outcome.ok() ? result.note : result.outcome.detail;
    r.unitState = result.outcome.ok() ? "" : result.state;
    r.backup = result.backup;
    r.seconds = result.seconds;
    r.toolVersion = kVersion;
    try {
        const records::AddOutcome added = context.records->add(r);
        result.recordsWaiting = added.waiting;
        // Example: 1 waiting gives "recorded locally; 1 record waiting for the server", and 3 give
        // "3 records".
        if (added.waiting > 0)
            result.recordNote = "recorded locally; " + std::to_string(added.waiting) + " record" +
                                (added.waiting == 1 ? "" : "s") + " waiting for the server";
    } catch (const std::exception& e) {
        // The unit's work is done whatever became of its record: say so, on
        // the spot and in the summary, and go on with the other units.
        result.recordNote = std::string("NOT RECORDED: ") + e.what();
        context.err << "nv820: warning: the record of " << result.port << " could not be kept: " << e.what() << "\n";
    }
}

std::string recordsLine(const std::vector<UnitResult>& results) {
    std::string lines;
    std::size_t waiting = 0;
    for (const UnitResult& r : results) {
        // Keeps the largest count: counts of 2, 4 and 3 give 4.
        if (r.recordsWaiting > 0 && r.recordsWaiting >= waiting) waiting = r.recordsWaiting;
        // rfind from position 0 only matches at the start, so this tests for the "NOT RECORDED"
        // prefix that keepRecord writes.
        if (r.recordNote.rfind("NOT RECORDED", 0) == 0) lines += r.port + ": " + r.recordNote + "\n";
    }
    // Units finish in any order: the largest count is the newest.
    if (waiting > 0)
        lines += "recorded locally; " + std::to_string(waiting) + " record" + (waiting == 1 ? "" : "s") +
                 " waiting for the server\n";
    return lines;
}

} // namespace nv::cli
