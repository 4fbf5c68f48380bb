#pragma once
// Stop requests while units are being programmed: Ctrl+C, SIGTERM, SIGHUP
// (a closed terminal or SSH connection) and the other signals that end a
// program (on Windows Ctrl+C, Ctrl+Break and closing the console), and an
// output that can no longer be written (a pipe reader that went away). The
// first one asks every unit to stop at its next safe point: a unit not yet
// erased is left as it is, a unit being written runs to the end of its
// write and read-back, so no unit is left erased because of the request.
//
// A supervisor (or timeout) signals the program and its process group, so
// one request often arrives twice within milliseconds: requests less than a
// second after the last one counted are one. A later one stops at once when
// no unit is erased; while one is, it first warns, and only the next one
// (again a second later) stops at once. A stop at once prints what each unit
// was doing and writes every unit's --log line before the process ends.
//
// The platform part (interrupts_posix.cpp, interrupts_win32.cpp) only catches
// the signals, on a thread of its own, and calls noteInterrupt; the rest is here.

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace nv::cli {

// The request an output that cannot be written makes: SIGPIPE's number, so
// the status is the 141 a shell expects from a program whose reader left.
inline constexpr int kOutputLost = 13;

// Starts catching the signals for the whole process; called once by main
// before any other thread starts. Without it (the tests) nothing is caught.
void installInterruptHandling();

// 0 while no stop was asked for, else the first request's signal number
// (1 SIGHUP, 2 Ctrl+C, 13 output lost, 15 SIGTERM, ...).
int interruptSignal();
inline bool interruptRequested() { return interruptSignal() != 0; }
// 128 + the signal's number: 129 SIGHUP, 130 Ctrl+C, 141 output lost, 143 SIGTERM.
int interruptExitStatus();
// The request in words: "Ctrl+C", "SIGTERM", "a closed output", ...
std::string interruptName();

// Called by the platform part for each signal caught; see above.
void noteInterrupt(int signal);
// Called where a write to the standard output or error output failed: a
// stop as after Ctrl+C, with the status 141.
void noteOutputLost(const std::string& which);

// A unit begins: its state, backup and record start afresh.
void watchUnit(const std::string& port);
// What each unit is doing now, in words, for the stop's report; erased: the
// unit is erased and not yet whole again, so a stop at once leaves it so.
void setUnitState(const std::string& port, const std::string& state, bool erased = false);
// A backup of the unit was saved there, for its record.
void setUnitBackup(const std::string& port, const std::string& backup);
void clearUnitStates();
std::string unitStatesText();

// A unit whose record (--log line) has not been written yet.
struct UnfinishedUnit {
    std::string port;
    std::string state;
    bool erased = false;
    std::string backup;
    double seconds = 0;
};
// The units not yet marked recorded, marked recorded now.
std::vector<UnfinishedUnit> takeUnrecordedUnits();
void markUnitRecorded(const std::string& port);

// Run by a stop at once just before the process ends (the records of the
// units not finished); empty for none.
void setStopAtOnceHook(std::function<void()> hook);

// For tests: forget any request and every unit.
void resetInterrupts();

} // namespace nv::cli
