#include "cli/station.h"

#include "cli/interrupts.h"
#include "cli/unit_records.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <thread>

namespace nv::cli {

namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(300);

// Sleeps a little, unless a stop was asked for meanwhile.
bool pause() {
    std::this_thread::sleep_for(kPollInterval);
    return !interruptRequested();
}

// Polls the port until whether a unit answers the handshake is as wanted.
// False when a stop was asked for first.
bool waitUntilAnswering(const PortTarget& target, ProgressBoard& board, int row, bool wanted) {
    CliUiHooks hooks(board, row);
    while (!interruptRequested()) {
        UnitSession probe(target, hooks, nullptr);
        // An adapter not plugged in answers nothing either.
        const bool answers = probe.checkPort().ok() && probe.answersHandshake();
        hooks.dropBoxes();
        if (answers == wanted) return true;
        probe.closePort();
        if (!pause()) return false;
    }
    return false;
}

std::string stationLine(const UnitResult& r) {
    const std::string when = utcNow();
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.1f s", r.seconds);
    std::string line = when + "  " + r.port + "  " + resultName(r) + "  " +
                       (r.model.empty() ? "-" : r.model) + "  " + (r.firmware.empty() ? "-" : r.firmware) + "  " +
                       seconds + "  " + (r.backup.empty() ? "no backup" : "backup " + r.backup);
    if (!r.outcome.ok()) line += "  " + r.outcome.detail + "; unit " + r.state;
    if (!r.recordNote.empty()) line += "  " + r.recordNote;
    return line + "\n";
}

} // namespace

int runStation(CliContext& context, const std::vector<PortTarget>& targets, const UnitJob& job,
               const std::string& command) {
    context.openRecords();
    context.openTrace();
    context.err << "Station: waiting for units on " << targets.size() << " port(s); Ctrl+C ends\n";
    ProgressBoard board(context.err, context.terminal);
    std::mutex outMutex;
    std::vector<std::thread> threads;
    for (const PortTarget& target : targets) {
        const int row = board.addRow(target.label);
        threads.emplace_back([&, target, row] {
            while (waitUntilAnswering(target, board, row, true)) {
                const UnitResult result = runOne(context, target, board, row, job);
                {
                    std::lock_guard lock(outMutex);
                    context.out << stationLine(result) << std::flush;
                    logResults(context, command, {result});
                }
                if (interruptRequested()) break;
                board.message(row, "take the unit off; waiting for the next one");
                if (!waitUntilAnswering(target, board, row, false)) break;
            }
        });
    }
    for (std::thread& t : threads) t.join();
    board.close();
    return interruptRequested() ? interruptExitStatus() : exitStatus(ExitCode::Done);
}

} // namespace nv::cli
