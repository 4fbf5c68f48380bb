#include "cli/unit_runner.h"

#include <new>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <thread>

namespace nv::cli {

namespace {

UnitResult runOne(CliContext& context, const PortTarget& target, ProgressBoard& board, int row, const UnitJob& job) {
    UnitResult result;
    result.port = target.label;
    const auto start = std::chrono::steady_clock::now();
    try {
        CliUiHooks hooks(board, row);
        std::unique_ptr<WireTap> tap = context.trace ? context.trace->tapFor(target.label) : nullptr;
        UnitSession session(target, hooks, tap.get());
        result.outcome = session.checkPort();
        if (result.outcome.ok()) result.outcome = job(session, hooks, result.note);
    } catch (const CliError& e) {
        result.outcome = {e.code(), e.what()};
    } catch (const std::bad_alloc&) {
        result.outcome = {ExitCode::BadInput, "not enough memory for this input"};
    } catch (const std::exception& e) {
        result.outcome = {ExitCode::LinkFailure, std::string("unexpected failure: ") + e.what()};
    }
    result.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (result.outcome.ok()) {
        board.finish(row, "done");
    } else {
        board.message(row, result.outcome.detail);
        board.finish(row, "FAILED");
    }
    return result;
}

} // namespace

std::vector<UnitResult> runOnUnits(CliContext& context, const std::vector<PortTarget>& targets, const UnitJob& job) {
    ProgressBoard board(context.err, context.terminal);
    std::vector<int> rows;
    for (const PortTarget& t : targets) rows.push_back(board.addRow(t.label));
    std::vector<UnitResult> results(targets.size());
    if (targets.size() == 1) {
        results[0] = runOne(context, targets[0], board, rows[0], job);
    } else {
        std::vector<std::thread> threads;
        for (std::size_t i = 0; i < targets.size(); ++i)
            threads.emplace_back([&, i] { results[i] = runOne(context, targets[i], board, rows[i], job); });
        for (std::thread& t : threads) t.join();
    }
    board.close();
    return results;
}

void printSummary(std::ostream& out, const std::vector<UnitResult>& results) {
    std::size_t width = 4;
    for (const UnitResult& r : results) width = std::max(width, r.port.size());
    const auto pad = [](std::string s, std::size_t n) {
        s.resize(std::max(n, s.size()), ' ');
        return s;
    };
    out << pad("PORT", width + 2) << pad("RESULT", 8) << pad("TIME", 9) << "DETAIL\n";
    for (const UnitResult& r : results) {
        char time[32];
        std::snprintf(time, sizeof time, "%.1f s", r.seconds);
        const std::string detail = r.outcome.ok() ? r.note : r.outcome.detail;
        out << pad(r.port, width + 2) << pad(r.outcome.ok() ? "done" : "FAILED", 8) << pad(time, 9) << detail << "\n";
    }
    out << std::flush;
}

ExitCode overallCode(const std::vector<UnitResult>& results) {
    ExitCode code = ExitCode::Done;
    for (const UnitResult& r : results)
        if (exitStatus(r.outcome.code) > exitStatus(code)) code = r.outcome.code;
    return code;
}

} // namespace nv::cli
