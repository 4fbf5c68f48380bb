/*
 * runOnUnits opens the records, the trace and a progress board, then runs runOne for each target
 * and records each result as soon as it returns. With several targets each unit runs on its own
 * thread. runOne opens the port, does the handshake and identification through the session and
 * calls the job, turning any outcome or exception into a UnitResult with a state, a duration and a
 * final board row. printSummary, overallCode and finalStatus reduce the results to text and an
 * exit status. The judge and outcome helpers give every job the same verdicts.
 */
#include "cli/unit_runner.h"

#include "cli/interrupts.h"
#include "cli/record_keeping.h"
#include "cli/unit_records.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <new>
#include <thread>

namespace nv::cli {

UnitResult runOne(CliContext& context, const PortTarget& target, ProgressBoard& board, int row, const UnitJob& job) {
    UnitResult result;
    result.port = target.label;
    // A steady clock is used, so a change of the system time during a write cannot distort the
    // unit's seconds.
    const auto start = std::chrono::steady_clock::now();
    watchUnit(target.label);
    try {
        CliUiHooks hooks(board, row);
        // The tap is declared before the session, so the session is destroyed first. Its
        // destructor clears the port's wire tap before the tap itself is freed.
        std::unique_ptr<WireTap> tap = context.trace ? context.trace->tapFor(target.label) : nullptr;
        UnitSession session(target, hooks, tap.get());
        // A stop asked for before the port is checked leaves the port unopened and the unit
        // untouched.
        if (interruptRequested()) {
            result.outcome = stoppedOutcome();
            result.stopped = true;
        } else {
            result.outcome = session.checkPort();
            if (context.trace)
                context.trace->note(target.label, result.outcome.ok() ? "opened " + target.device
                                                                      : "not opened: " + result.outcome.detail);
            if (result.outcome.ok()) {
                setUnitState(target.label, "being identified (nothing written)");
                result.outcome = session.link(context.attempts);
                // A stop asked for during the handshakes is no silent unit.
                if (result.outcome.kind == DeviceResultKind::NoHandshake && interruptRequested())
                    result.outcome = stoppedOutcome();
            }
            if (result.outcome.ok()) {
                result.firmware = session.firmware();
                const DeviceResult& id = session.identification();
                // Only an unrecognised unit's model is known at this point: for WrongModel, the
                // identification's detail holds the name found in the model record.
                if (id.kind == DeviceResultKind::WrongModel) result.model = id.detail;
                if (id.kind == DeviceResultKind::OldModel) result.model = "NV800";
                result.outcome = job(session, hooks, result);
                // When the job read or wrote an image, the result is also described from that
                // image.
                if (const UnitImage* moved = session.movedImage()) describeImage(*moved, result);
            }
            // Taken from the outcome, so a job that stopped part-way (an image read, for example)
            // is reported as STOPPED.
            result.stopped = result.outcome.stopped;
            if (result.outcome.ok()) hooks.printBoxes();
            session.closePort();
            if (context.trace) context.trace->note(target.label, "closed");
        }
        // A failure after the unit began to change is the only one that
        // leaves it other than it was.
        if (!result.outcome.ok() && result.state.empty())
            result.state = session.unitChanged() ? "erased or partly written: write it again before use"
                                                 : "as it was (nothing written)";
    } catch (const CliError& e) {
        // An exception can come from constructing the session itself. The state is then filled in
        // below as "as it was (nothing written)".
        result.outcome = {e.code(), e.what()};
    } catch (const std::bad_alloc&) {
        result.outcome = {ExitCode::BadInput, "not enough memory for this input"};
    } catch (const std::exception& e) {
        result.outcome = {ExitCode::LinkFailure, std::string("unexpected failure: ") + e.what()};
    }
    if (!result.outcome.ok() && result.state.empty()) result.state = "as it was (nothing written)";
    // Said once: a detail that already says so needs no second "nothing written".
    if (result.state == "as it was (nothing written)" && result.outcome.detail.find("nothing was written") != std::string::npos)
        result.state = "as it was";
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // Committed before the unit is shown done.
    keepRecord(context, target, result);
    setUnitState(target.label, result.outcome.ok() ? "done" : "FAILED; unit " + result.state);
    if (result.outcome.ok()) {
        board.finish(row, "done");
    } else {
        board.message(row, result.outcome.detail + "; unit " + result.state);
        // Stopped comes before "differs": a unit stopped during a verify shows STOPPED, and
        // "differs" comes only from differsOutcome's name.
        board.finish(row, result.stopped ? "STOPPED" : result.outcome.name == "differs" ? "DIFFERS" : "FAILED");
    }
    return result;
}

std::vector<UnitResult> runOnUnits(CliContext& context, const std::vector<PortTarget>& targets, const UnitJob& job) {
    context.openRecords();
    context.openTrace();
    ProgressBoard board(context.err, context.terminal);
    std::vector<int> rows;
    for (const PortTarget& t : targets) rows.push_back(board.addRow(t.label));
    std::vector<UnitResult> results(targets.size());
    // A stop at once still leaves a record of every unit it cut short.
    setStopAtOnceHook([&context] { recordUnfinishedUnits(context); });
    // Each unit's record is written as soon as it is finished.
    const auto runAndRecord = [&](std::size_t i) {
        results[i] = runOne(context, targets[i], board, rows[i], job);
        recordUnit(context, results[i]);
    };
    // A single target runs on the calling thread, with no thread started.
    if (targets.size() == 1) {
        runAndRecord(0);
    } else {
        std::vector<std::thread> threads;
        for (std::size_t i = 0; i < targets.size(); ++i) threads.emplace_back(runAndRecord, i);
        for (std::thread& t : threads) t.join();
    }
    board.close();
    setStopAtOnceHook({});
    clearUnitStates();
    if (context.trace) {
        const ExitCode code = overallCode(results);
        // The traced status matches finalStatus: after an interrupt it is the interrupt's status,
        // even when every unit finished.
        context.trace->note("", "outcome: exit " + std::to_string(interruptRequested() ? interruptExitStatus() : exitStatus(code)));
    }
    return results;
}

void printSummary(std::ostream& out, const std::vector<UnitResult>& results) {
    // The port column is at least as wide as "PORT", plus two spaces. A 12-character port such as
    // /dev/ttyUSB0 gives a 14-character column.
    std::size_t width = 4;
    for (const UnitResult& r : results) width = std::max(width, r.port.size());
    const auto pad = [](std::string s, std::size_t n) {
        // Pads but never cuts: a string longer than n is kept whole, which pushes the later
        // columns along that line.
        s.resize(std::max(n, s.size()), ' ');
        return s;
    };
    out << pad("PORT", width + 2) << pad("RESULT", 8) << pad("TIME", 9) << "DETAIL\n";
    for (const UnitResult& r : results) {
        char time[32];
        std::snprintf(time, sizeof time, "%.1f s", r.seconds);
        std::string detail = r.outcome.ok() ? r.note : r.outcome.detail;
        if (!r.outcome.ok()) {
            detail += "; unit " + r.state;
            if (!r.backup.empty()) detail += "; backup " + r.backup;
            // A failed unit can show both its backup file and a backup note, each as its own ";
            // backup ..." part.
            if (!r.backupNote.empty()) detail += "; backup " + r.backupNote;
        }
        const char* word = r.outcome.ok() ? "done" : r.stopped ? "STOPPED" : "FAILED";
        out << pad(r.port, width + 2) << pad(word, 8) << pad(time, 9) << detail << "\n";
    }
    out << recordsLine(results);
    out << std::flush;
}

ExitCode overallCode(const std::vector<UnitResult>& results) {
    ExitCode code = ExitCode::Done;
    for (const UnitResult& r : results)
        if (exitStatus(r.outcome.code) > exitStatus(code)) code = r.outcome.code;
    return code;
}

int finalStatus(const std::vector<UnitResult>& results) {
    if (interruptRequested()) return interruptExitStatus();
    return exitStatus(overallCode(results));
}


Outcome judgeForProgramming(const UnitSession& session, bool repair, bool overwritesModelRecord, std::string& note) {
    const DeviceResult& id = session.identification();
    // A recognised unit passes with an empty outcome, and note is left as it was.
    if (id.ok()) return {};
    Outcome verdict = outcomeOf(id, "Identification");
    // An old model is refused whether or not repair was asked for.
    if (id.kind == DeviceResultKind::OldModel) return verdict;
    if (!repair) {
        verdict.detail += "; nothing was written. This tool does not reprogram a unit it did not recognise: "
                          "--repair overwrites it";
        return verdict;
    }
    // After link, the only other verdicts that reach here are WrongModel and RecordSumMismatch.
    // The second gets the generic wording.
    const std::string record = id.kind == DeviceResultKind::WrongModel ? "model record named \"" + id.detail + "\""
                                                                       : std::string("model record did not check out");
    note = overwritesModelRecord ? "repaired: overwrote a unit whose " + record
                                 : "programmed (--repair) a unit whose " + record + "; its model record is left as it was";
    return {};
}

std::string modelNameOf(const UnitImage& unit) {
    const auto& record = unit.modelImage;
    // An all-blank name area means an erased record and gives an empty name. Otherwise the name
    // runs up to the first zero byte within kNameSize, or over the whole area if it has none.
    if (isBlank(std::span(record).first(model::kNameSize))) return {};
    const auto nameEnd = std::find(record.begin(), record.begin() + model::kNameSize, Byte{0});
    return std::string(record.begin(), nameEnd);
}

Outcome partlyWrittenOutcome() {
    return {ExitCode::Refused,
            "the unit's model record is erased: a write was cut short before its end, so the unit holds only part of "
            "a table. Write the unit again before use",
            DeviceResultKind::NoConfiguration};
}

// The code is Refused but the kind is Ok, so resultName falls through to the name "differs". For
// example, one difference reads "(1 difference)" and three read "(3 differences)".
Outcome differsOutcome(const std::string& file, std::size_t differences) {
    Outcome o{ExitCode::Refused,
              "the unit does not hold " + file + " (" + std::to_string(differences) +
                  (differences == 1 ? " difference)" : " differences)"),
              DeviceResultKind::Ok};
    o.name = "differs";
    return o;
}

// Unlike judgeForProgramming, an unrecognised model other than the old one is not refused. Its
// boxes are dropped, a warning goes on its row, and the empty outcome lets the read go on.
Outcome judgeForReading(const UnitSession& session, CliUiHooks& hooks) {
    const DeviceResult& id = session.identification();
    if (id.kind == DeviceResultKind::OldModel) return outcomeOf(id, "Identification");
    if (id.ok()) return {};
    hooks.dropBoxes();
    hooks.board().message(hooks.row(), "warning: " + outcomeOf(id, "Identification").detail);
    return {};
}

} // namespace nv::cli
