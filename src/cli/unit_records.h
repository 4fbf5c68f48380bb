#pragma once
// What scripts and production lines keep of each unit a command touched:
// --json prints one document on stdout, --log FILE appends one JSON line per
// unit (time, command, port, result kind, model, firmware, duration, backup).

#include "cli/cli_context.h"
#include "cli/unit_runner.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace nv::cli {

// The result's stable identifier: the core's kind ("refused", "no-handshake",
// ...), "ok", "stopped", "differs" (verify, verify-image: the unit holds
// something else), or "failed" for a failure of the tool's own.
std::string resultName(const UnitResult& result);

// Now, in UTC, as the log and the station lines give it: 2026-12-13T17:50:02Z.
std::string utcNow();

nlohmann::ordered_json unitJson(const UnitResult& result);

// { "command", "exit", "units": [...] }.
nlohmann::ordered_json resultsJson(const std::string& command, int exitStatus, const std::vector<UnitResult>& results);

// Appends one line per unit to context's log, when one was asked for.
void logResults(CliContext& context, const std::string& command, const std::vector<UnitResult>& results);

// The unit's line, as the unit is finished, for context's command; the unit
// is then marked recorded, so a stop at once does not record it twice.
void recordUnit(CliContext& context, const UnitResult& result);
// For a stop at once: a line for every unit not yet recorded, saying what
// it was doing and whether it is left erased.
void recordUnfinishedUnits(CliContext& context);

} // namespace nv::cli
