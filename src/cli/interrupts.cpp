#include "cli/interrupts.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <mutex>

namespace nv::cli {

namespace {

std::atomic<int> g_signal{0};
std::atomic<int> g_count{0};

std::mutex& statesMutex() {
    static std::mutex m;
    return m;
}

std::map<std::string, std::string>& states() {
    static std::map<std::string, std::string> s;
    return s;
}

void writeError(const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), stderr);
    std::fflush(stderr);
}

} // namespace

int interruptSignal() { return g_signal.load(); }

int interruptExitStatus() { return g_signal.load() == 0 ? 0 : 128 + g_signal.load(); }

void noteInterrupt(int signal) {
    const int count = ++g_count;
    if (count == 1) {
        g_signal = signal;
        writeError("\nnv820: stopping: units not yet erased are left as they are; a unit being written is finished "
                   "and read back first. Press Ctrl+C again to stop at once.\n");
        return;
    }
    writeError("\nnv820: stopped at once. What each unit was doing:\n" + unitStatesText());
    std::_Exit(interruptExitStatus());
}

void setUnitState(const std::string& port, const std::string& state) {
    std::lock_guard lock(statesMutex());
    states()[port] = state;
}

void clearUnitStates() {
    std::lock_guard lock(statesMutex());
    states().clear();
}

std::string unitStatesText() {
    std::lock_guard lock(statesMutex());
    std::string text;
    for (const auto& [port, state] : states()) text += "  " + port + ": " + state + "\n";
    if (text.empty()) text = "  (no unit was being worked on)\n";
    return text;
}

void resetInterrupts() {
    g_signal = 0;
    g_count = 0;
}

} // namespace nv::cli
