#pragma once
// Runs one job on each of several units at the same time, one thread per
// unit, each with its own session, progress row and trace tap; one unit
// failing does not stop the others.

#include "cli/cli_context.h"
#include "cli/cli_ui_hooks.h"
#include "cli/progress_board.h"
#include "cli/unit_session.h"

#include <functional>
#include <ostream>
#include <vector>

namespace nv::cli {

struct UnitResult {
    std::string port;
    Outcome outcome;
    double seconds = 0;
    std::string note;  // what the job wants in the summary on success (a backup's file)
};

// The job runs after the port was found usable. It may set note.
using UnitJob = std::function<Outcome(UnitSession& session, CliUiHooks& hooks, std::string& note)>;

std::vector<UnitResult> runOnUnits(CliContext& context, const std::vector<PortTarget>& targets, const UnitJob& job);

// PORT, RESULT, TIME and DETAIL, one line per unit.
void printSummary(std::ostream& out, const std::vector<UnitResult>& results);

// Done when every unit is; otherwise the gravest code met (a link failure
// over a refusal).
ExitCode overallCode(const std::vector<UnitResult>& results);

} // namespace nv::cli
