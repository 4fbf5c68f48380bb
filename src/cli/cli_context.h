#pragma once
// What every command of nv820 shares: where data and messages go, whether
// the error output is a terminal (progress bars) or not (plain lines), the
// ports folder and the wire trace.

#include "cli/exit_code.h"
#include "cli/append_file.h"
#include "cli/wire_trace.h"
#include "records/record_store.h"

#include <functional>
#include <memory>
#include <ostream>
#include <string>

namespace CLI {
class App;
}

namespace nv::cli {

struct CliContext {
    std::ostream& out;   // what a command produces: listings, differences, tables
    std::ostream& err;   // messages and progress
    bool terminal = false;
    std::string portsFolder;
    // Handshakes before a unit counts as not answering (--attempts).
    int attempts = 31;
    // --trace FILE: opened by openTrace once the command's checks have passed.
    std::string tracePath;
    std::string commandLine;
    std::unique_ptr<WireTrace> trace;
    // --log FILE (write, program-image): one JSON line appended per unit.
    std::string logPath;
    std::unique_ptr<AppendFile> log;
    // The command chosen ("write"), for the records.
    std::string command;
    // The record of every unit (records/): --records WHERE, else NV820_RECORDS,
    // else the SQLite file in the user's data folder; none with --no-records.
    std::string recordsWhere;
    bool noRecords = false;
    std::unique_ptr<records::RecordStore> records;

    // Opens the trace when one was asked for and is not open yet, and starts
    // it with the tool's version, the command line and the time.
    void openTrace();
    // Opens the log when one was asked for; done with the command's checks.
    void openLog();
    // Opens the record store unless records are off; done with the
    // command's checks, before any unit is touched. Throws CliError (bad
    // input) when it cannot be opened.
    void openRecords();
};

// A command's work, chosen while the command line is parsed and run after;
// returns the exit status.
using CommandAction = std::function<int()>;

// Each adds its subcommand to app; when the subcommand is chosen its action
// goes into action.
void addPortsCommand(CLI::App& app, CliContext& context, CommandAction& action);
void addIdentifyCommand(CLI::App& app, CliContext& context, CommandAction& action);
void addReadCommand(CLI::App& app, CliContext& context, CommandAction& action);
void addWriteCommand(CLI::App& app, CliContext& context, CommandAction& action);
void addVerifyCommand(CLI::App& app, CliContext& context, CommandAction& action);
void addDiffCommand(CLI::App& app, CliContext& context, CommandAction& action);
void addShowCommand(CLI::App& app, CliContext& context, CommandAction& action);
void addSheetCommand(CLI::App& app, CliContext& context, CommandAction& action);
void addCsvCommands(CLI::App& app, CliContext& context, CommandAction& action);
void addProgramImageCommand(CLI::App& app, CliContext& context, CommandAction& action);
void addResetCommand(CLI::App& app, CliContext& context, CommandAction& action);
void addRecordsCommand(CLI::App& app, CliContext& context, CommandAction& action);

} // namespace nv::cli
