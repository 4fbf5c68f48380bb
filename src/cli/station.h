#pragma once
// Station mode for production lines (write --station): on every port at
// once, wait for a unit to answer the handshake, run the job on it, print one
// line (time, port, result, model, firmware, duration, backup) and log it,
// wait until that unit stops answering (it was unplugged), and wait for the
// next; until Ctrl+C or SIGTERM, which let a unit being written finish.

#include "cli/cli_context.h"
#include "cli/unit_runner.h"

#include <string>
#include <vector>

namespace nv::cli {

// Returns the exit status: 130 or 143, as only a signal ends it.
// Each port's name is resolved again before every probe, so an adapter
// plugged in (or re-plugged as another device) after the start is served,
// and a device the name no longer leads to is never probed.
int runStation(CliContext& context, const std::vector<PortTarget>& targets, const UnitJob& job);

} // namespace nv::cli
