#include "cli/station.h"

#include "cli/interrupts.h"
#include "cli/unit_records.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <optional>
#include <thread>

namespace nv::cli {

namespace {

constexpr auto kPollInterval = std::chrono::milliseconds(300);

// Sleeps a little, unless a stop was asked for meanwhile.
bool pause() {
    std::this_thread::sleep_for(kPollInterval);
    return !interruptRequested();
}

// The port's name resolved now, through the ports folder as it is now.
std::optional<PortTarget> resolvedNow(const PortTarget& port) {
    try {
        return portTarget(port.label, port.portsFolder);
    } catch (const CliError&) {
        return std::nullopt;
    }
}

// Polls the port until whether a unit answers the handshake is as wanted,
// the name resolved anew for every probe; gives the target the answer came
// through, nothing when a stop was asked for first.
std::optional<PortTarget> waitUntilAnswering(const PortTarget& port, ProgressBoard& board, int row, bool wanted) {
    CliUiHooks hooks(board, row);
    while (!interruptRequested()) {
        const std::optional<PortTarget> target = resolvedNow(port);
        bool answers = false;
        if (target) {
            UnitSession probe(*target, hooks, nullptr);
            // An adapter not plugged in answers nothing either.
            answers = probe.checkPort().ok() && probe.answersHandshake();
            hooks.dropBoxes();
        }
        if (answers == wanted) return target ? *target : port;
        if (!pause()) return std::nullopt;
    }
    return std::nullopt;
}

std::string stationLine(const UnitResult& r) {
    const std::string when = utcNow();
    char seconds[32];
    std::snprintf(seconds, sizeof seconds, "%.1f s", r.seconds);
    std::string line = when + "  " + r.port + "  " + resultName(r) + "  " +
                       (r.model.empty() ? "-" : r.model) + "  " + (r.firmware.empty() ? "-" : r.firmware) + "  " +
                       seconds + "  " + (!r.backup.empty()       ? "backup " + r.backup
                        : !r.backupNote.empty() ? "backup " + r.backupNote
                                                : std::string("no backup"));
    if (!r.outcome.ok()) line += "  " + r.outcome.detail + "; unit " + r.state;
    if (!r.recordNote.empty()) line += "  " + r.recordNote;
    return line + "\n";
}

} // namespace

int runStation(CliContext& context, const std::vector<PortTarget>& targets, const UnitJob& job) {
    context.openRecords();
    context.openTrace();
    context.err << "Station: waiting for units on " << targets.size() << " port(s); Ctrl+C ends\n";
    ProgressBoard board(context.err, context.terminal);
    std::mutex outMutex;
    // A stop at once still leaves a record of every unit it cut short.
    setStopAtOnceHook([&context] { recordUnfinishedUnits(context); });
    std::vector<std::thread> threads;
    for (const PortTarget& target : targets) {
        const int row = board.addRow(target.label);
        threads.emplace_back([&, target, row] {
            while (const std::optional<PortTarget> found = waitUntilAnswering(target, board, row, true)) {
                const UnitResult result = runOne(context, *found, board, row, job);
                {
                    std::lock_guard lock(outMutex);
                    context.out << stationLine(result) << std::flush;
                    if (context.out.bad()) noteOutputLost("standard output");
                    recordUnit(context, result);
                }
                if (interruptRequested()) break;
                board.message(row, "take the unit off; waiting for the next one");
                if (!waitUntilAnswering(target, board, row, false)) break;
            }
        });
    }
    for (std::thread& t : threads) t.join();
    board.close();
    setStopAtOnceHook({});
    return interruptRequested() ? interruptExitStatus() : exitStatus(ExitCode::Done);
}

} // namespace nv::cli
