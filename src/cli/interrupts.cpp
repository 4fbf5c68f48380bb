/*
 * Keeps the process-wide stop request and a map from port to what each unit is doing, each behind
 * its own mutex, so the signal thread and the worker threads can share them. noteInterrupt counts
 * requests: the first announces a stop at the next safe point, and a repeat within a second is
 * dropped. A later one warns once while a unit is erased, or else prints the unit states, runs the
 * hook and ends the process. Workers report progress per port, and takeUnrecordedUnits hands each
 * unit out for its record only once.
 */
#include "cli/interrupts.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>

namespace nv::cli {

namespace {

using Clock = std::chrono::steady_clock;

// Requests closer together than this are one request.
constexpr auto kSameRequest = std::chrono::seconds(1);

// Atomic, so interruptRequested and the status functions read it without a lock; it is set only
// while it is 0, and only resetInterrupts puts it back to 0.
std::atomic<int> g_signal{0};

// lastCounted is the time of the last request that counted, warned tells whether the erased-units
// warning was given, and hook runs just before a stop at once.
struct StopState {
    std::mutex mutex;
    Clock::time_point lastCounted{};
    bool warned = false;
    std::function<void()> hook;
};

StopState& stop() {
    static StopState s;
    return s;
}

// recorded tells whether the unit's record was already handed out; start is when the entry was
// made, for the seconds in its record.
struct UnitWatch {
    std::string state = {};
    bool erased = false;
    bool recorded = false;
    std::string backup = {};
    Clock::time_point start = Clock::now();
};

std::mutex& statesMutex() {
    static std::mutex m;
    return m;
}

std::map<std::string, UnitWatch>& states() {
    static std::map<std::string, UnitWatch> s;
    return s;
}

void writeError(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

// The ports of the units a stop at once would leave erased, "COM1, COM4".
std::string erasedPorts() {
    std::lock_guard lock(statesMutex());
    std::string ports;
    for (const auto& [port, watch] : states())
        if (watch.erased) ports += (ports.empty() ? "" : ", ") + port;
    return ports;
}

} // namespace

int interruptSignal() { return g_signal.load(); }

int interruptExitStatus() { return g_signal.load() == 0 ? 0 : 128 + g_signal.load(); }

std::string interruptName() {
    switch (g_signal.load()) {
    case 1: return "SIGHUP (the terminal or connection closed)";
    case 2: return "Ctrl+C";
    case 3: return "SIGQUIT";
    case kOutputLost: return "a closed output";
    case 14: return "SIGALRM";
    case 15: return "SIGTERM";
    default: return "signal " + std::to_string(g_signal.load());
    }
}

void noteInterrupt(int signal) {
    StopState& s = stop();
    std::unique_lock lock(s.mutex);
    const Clock::time_point now = Clock::now();
    // The first request only sets the signal and announces the stop; the units then stop at their
    // own safe points.
    if (g_signal.load() == 0) {
        g_signal = signal;
        s.lastCounted = now;
        writeError("\nnv820: stopping: units not yet erased are left as they are; a unit being written is finished "
                   "and read back first. Press Ctrl+C again, a second or more from now, to stop at once.\n");
        return;
    }
    // The same request again (the program and its process group both signalled).
    if (now - s.lastCounted < kSameRequest) return;
    s.lastCounted = now;
    // erasedPorts takes the states mutex while the stop mutex is held; warned makes the warning
    // come at most once, so the next counted request stops at once even if units are still erased.
    if (const std::string erased = erasedPorts(); !erased.empty() && !s.warned) {
        s.warned = true;
        writeError("\nnv820: " + erased + " would be left erased: press Ctrl+C again to stop anyway\n");
        return;
    }
    writeError("\nnv820: stopped at once. What each unit was doing:\n" + unitStatesText());
    if (s.hook) s.hook();
    // std::_Exit skips destructors and atexit handlers, which is why writeError flushes stderr
    // itself and the hook must write the records before this line.
    std::_Exit(interruptExitStatus());
}

void noteOutputLost(const std::string& which) {
    StopState& s = stop();
    std::lock_guard lock(s.mutex);
    // A lost output after any earlier request changes nothing, and unlike noteInterrupt it never
    // stops at once.
    if (g_signal.load() != 0) return;
    g_signal = kOutputLost;
    s.lastCounted = Clock::now();
    // The other output may still be there to read it.
    writeError("\nnv820: the " + which + " was closed: stopping as after Ctrl+C; every unit's --log line is still written\n");
}

void watchUnit(const std::string& port) {
    std::lock_guard lock(statesMutex());
    // Assigning a fresh entry resets state, erased, backup and recorded, and restarts the clock,
    // even for a port watched before.
    states()[port] = UnitWatch{"not yet touched"};
}

void setUnitState(const std::string& port, const std::string& state, bool erased) {
    std::lock_guard lock(statesMutex());
    // A port never watched gets a new entry here, with its start time taken now.
    UnitWatch& watch = states()[port];
    watch.state = state;
    watch.erased = erased;
}

void setUnitBackup(const std::string& port, const std::string& backup) {
    std::lock_guard lock(statesMutex());
    states()[port].backup = backup;
}

void clearUnitStates() {
    std::lock_guard lock(statesMutex());
    states().clear();
}

std::string unitStatesText() {
    std::lock_guard lock(statesMutex());
    std::string text;
    for (const auto& [port, watch] : states())
        text += "  " + port + ": " + watch.state + (watch.erased ? " (left erased: write it again before use)" : "") + "\n";
    if (text.empty()) text = "  (no unit was being worked on)\n";
    return text;
}

std::vector<UnfinishedUnit> takeUnrecordedUnits() {
    std::lock_guard lock(statesMutex());
    std::vector<UnfinishedUnit> units;
    const Clock::time_point now = Clock::now();
    for (auto& [port, watch] : states()) {
        // Marking each unit as it is taken means a second call, or markUnitRecorded, keeps it from
        // being recorded twice.
        if (watch.recorded) continue;
        watch.recorded = true;
        units.push_back({port, watch.state, watch.erased, watch.backup,
                         std::chrono::duration<double>(now - watch.start).count()});
    }
    return units;
}

void markUnitRecorded(const std::string& port) {
    std::lock_guard lock(statesMutex());
    // An unknown port is ignored rather than added.
    if (auto it = states().find(port); it != states().end()) it->second.recorded = true;
}

void setStopAtOnceHook(std::function<void()> hook) {
    std::lock_guard lock(stop().mutex);
    stop().hook = std::move(hook);
}

void resetInterrupts() {
    std::lock_guard lock(stop().mutex);
    g_signal = 0;
    stop().lastCounted = {};
    stop().warned = false;
}

} // namespace nv::cli
