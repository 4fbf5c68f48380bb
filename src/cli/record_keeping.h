#pragma once
// Every unit a command touches is recorded (records/): one row per unit, in
// the SQLite file of this PC or on the line's PostgreSQL server, committed
// before the unit is shown done. Where the records go: --records WHERE, else
// the environment's NV820_RECORDS, else "store" in the [records] section of
// ~/.config/nv820-zeda/nv820-zeda.conf, else the SQLite file in the user's
// data folder; "off" (or --no-records) keeps none.

#include "cli/cli_context.h"
#include "cli/unit_runner.h"
#include "config/unit_image.h"

#include <string>
#include <vector>

namespace nv::cli {

// Where the records go as the user chose it: "" for the default file, "off"
// for none.
std::string chosenRecordStore(const CliContext& context);

// The capcodes, frequency and SHA-256 of the blocks sent or read.
void describeImage(const UnitImage& image, UnitResult& result);

// Builds the unit's record and commits it, when records are kept; a record
// that could not be kept, or waits for the server, is noted on result and
// said on the error output at once.
void keepRecord(CliContext& context, const PortTarget& target, UnitResult& result);

// The summary's last lines about the records ("recorded locally; 3 records
// waiting for the server", units not recorded), empty when all went well.
std::string recordsLine(const std::vector<UnitResult>& results);

} // namespace nv::cli
