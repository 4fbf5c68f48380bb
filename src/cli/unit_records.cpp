/*
 * Turns unit results into JSON objects and log lines, and lets only one unit's line be written at
 * a time through one recursive mutex. resultsJson wraps unitJson's objects for --json, and
 * logResults appends each object as one line with the time and command added. recordUnit logs a
 * finished unit and then marks it recorded. On a stop at once, recordUnfinishedUnits takes the
 * mutex without releasing it and logs a stopped line for every unit still unrecorded.
 */
#include "cli/unit_records.h"

#include "common/utc_time.h"

#include <chrono>
#include <cmath>
#include <ctime>
#include <mutex>

#include "cli/interrupts.h"

namespace nv::cli {

namespace {
// One unit's line at a time, whichever thread finishes it or stops at once.
std::recursive_mutex& recordsMutex() {
    // A function-local static is built on first use, so recordUnit and recordUnfinishedUnits
    // always share the same mutex whichever runs first.
    static std::recursive_mutex m;
    return m;
}
} // namespace

std::string utcNow() {
    const std::time_t t = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    const std::tm utc = utcCalendar(t);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

// The order of the tests decides the name: a stopped unit is "stopped" even if its outcome carries
// a name. An outcome of kind Ok that is still not ok falls back to "failed". Any other failure
// without a name, such as NoHandshake, gets resultKindName's identifier.
std::string resultName(const UnitResult& r) {
    if (r.stopped) return "stopped";
    if (r.outcome.ok()) return "ok";
    if (!r.outcome.name.empty()) return r.outcome.name;
    if (r.outcome.kind == DeviceResultKind::Ok) return "failed";
    return resultKindName(r.outcome.kind);
}

nlohmann::ordered_json unitJson(const UnitResult& r) {
    nlohmann::ordered_json u;
    u["port"] = r.port;
    u["result"] = resultName(r);
    u["exit"] = exitStatus(r.outcome.code);
    u["detail"] = r.outcome.ok() ? r.note : r.outcome.detail;
    // Rounded to milliseconds: 2.34567 s becomes 2345.67, then 2346, then 2.346.
    u["seconds"] = std::round(r.seconds * 1000) / 1000;
    // JSON null instead of an empty string, so a script can tell "no backup" from a file name;
    // model and firmware follow the same rule.
    u["backup"] = r.backup.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(r.backup);
    if (!r.backupNote.empty()) u["backup_note"] = r.backupNote;
    u["model"] = r.model.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(r.model);
    u["firmware"] = r.firmware.empty() ? nlohmann::ordered_json(nullptr) : nlohmann::ordered_json(r.firmware);
    if (!r.firmwareBefore.empty()) u["firmware_before"] = r.firmwareBefore;
    if (!r.outcome.ok()) u["unit_state"] = r.state;
    return u;
}

nlohmann::ordered_json resultsJson(const std::string& command, int exitStatus, const std::vector<UnitResult>& results) {
    nlohmann::ordered_json doc;
    doc["command"] = command;
    doc["exit"] = exitStatus;
    doc["units"] = nlohmann::ordered_json::array();
    for (const UnitResult& r : results) doc["units"].push_back(unitJson(r));
    return doc;
}

void logResults(CliContext& context, const std::string& command, const std::vector<UnitResult>& results) {
    if (!context.log) return;
    for (const UnitResult& r : results) {
        nlohmann::ordered_json line = unitJson(r);
        line["time"] = utcNow();
        line["command"] = command;
        // An indent of -1 dumps the object on a single line. The replace handler substitutes bytes
        // that are not valid UTF-8 instead of throwing, so a detail with stray bytes is still
        // logged. A failed append only raises a warning, and the remaining units are still tried.
        if (!context.log->append(line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + "\n"))
            context.err << "nv820: warning: the log could not be appended to\n";
    }
}

} // namespace nv::cli

namespace nv::cli {

void recordUnit(CliContext& context, const UnitResult& result) {
    std::lock_guard lock(recordsMutex());
    logResults(context, context.command, {result});
    markUnitRecorded(result.port);
}

void recordUnfinishedUnits(CliContext& context) {
    // Held for good: the process ends right after, and no finishing thread
    // may add a line meanwhile.
    recordsMutex().lock();
    std::vector<UnitResult> results;
    for (const UnfinishedUnit& u : takeUnrecordedUnits()) {
        UnitResult r;
        r.port = u.port;
        r.outcome = {ExitCode::Refused, "stopped at once by " + interruptName() + " while the unit was " + u.state};
        r.outcome.stopped = true;
        r.stopped = true;
        r.seconds = u.seconds;
        r.backup = u.backup;
        // An erased unit gets the same instruction text runOne uses. Otherwise the state reported
        // is the last one set for the unit.
        r.state = u.erased ? "erased or partly written: write it again before use" : u.state;
        results.push_back(r);
    }
    logResults(context, context.command, results);
}

} // namespace nv::cli
