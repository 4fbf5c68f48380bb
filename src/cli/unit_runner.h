#pragma once
// Runs one job on each of several units at the same time, one thread per
// unit, each with its own session (one port held from start to end),
// progress row and trace tap; one unit failing does not stop the others.
// Every job starts as the window's Link does: the handshake, then the
// identification; the job judges what the identification found.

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
    std::string note;    // what the job wants in the summary on success (a backup's file)
    std::string backup;  // the backup's file, empty for none
    std::string backupNote;  // why there is none although one was asked for
    std::string state;   // what the unit holds after a failure, in words
    std::string model;
    std::string firmware;
    std::string firmwareBefore;  // program-image: the version before the image was programmed
    bool stopped = false;  // stopped by Ctrl+C or SIGTERM before it was touched
    // For the unit's record: what went to the unit or came from it.
    std::string tableFile;    // the table or image file used, where one was
    std::string tableSha256;  // of the bytes sent (write) or read, where known
    std::vector<std::string> capcodes;
    std::string frequency;
    std::string modelRecord;  // the name in the model record sent or read
    // "recorded locally; 3 records waiting for the server", or why the
    // record could not be kept; empty when it went where it should.
    std::string recordNote;
    std::size_t recordsWaiting = 0;
};

// The job runs after the port opened and the unit answered the handshake
// and was identified (the identification's verdict is session.identification()).
using UnitJob = std::function<Outcome(UnitSession& session, CliUiHooks& hooks, UnitResult& result)>;

// One unit on its row of board: the port held, the Link sequence, the job.
UnitResult runOne(CliContext& context, const PortTarget& target, ProgressBoard& board, int row, const UnitJob& job);

// Opens the trace (when asked for) first: the command's checks have passed.
std::vector<UnitResult> runOnUnits(CliContext& context, const std::vector<PortTarget>& targets, const UnitJob& job);

// PORT, RESULT, TIME and DETAIL, one line per unit.
void printSummary(std::ostream& out, const std::vector<UnitResult>& results);

// Done when every unit is; otherwise the gravest code met (a link failure
// over a refusal).
ExitCode overallCode(const std::vector<UnitResult>& results);

// The status to end with: 130/143 after Ctrl+C/SIGTERM, else overallCode's.
int finalStatus(const std::vector<UnitResult>& results);

// For write and program-image: a unit the identification did not recognise
// (another model's name, a model record that does not check out) is written
// only with repair, and then note says what is overwritten; an NV800 never.
// overwritesModelRecord: the job writes the model record (write) or leaves it
// as it is (program-image), for note to say truthfully.
Outcome judgeForProgramming(const UnitSession& session, bool repair, bool overwritesModelRecord, std::string& note);
// For read and verify: an NV800 is refused; another model is read, with a warning.
Outcome judgeForReading(const UnitSession& session, CliUiHooks& hooks);

// The name in the unit's model record, empty when the record is erased.
std::string modelNameOf(const UnitImage& unit);

// A unit whose model record is erased: a write was cut short before its
// end, so the unit holds only part of a table. Refused, naming that part.
Outcome partlyWrittenOutcome();

// The outcome of a unit that was read whole but does not hold file: exit 1, "differs".
Outcome differsOutcome(const std::string& file, std::size_t differences);

} // namespace nv::cli
