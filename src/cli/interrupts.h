#pragma once
// Ctrl+C and SIGTERM (on Windows Ctrl+C, Ctrl+Break and closing the console)
// while units are being programmed. The first one asks every unit to stop at
// its next safe point: a unit not yet erased is left as it is, a unit being
// written runs to the end of its write and read-back, so no unit is left
// erased because of the signal. The second one stops at once, after printing
// what each unit was doing.
//
// The platform part (interrupts_posix.cpp, interrupts_win32.cpp) only catches
// the signals, on a thread of its own, and calls noteInterrupt; the rest is here.

#include <string>

namespace nv::cli {

// Starts catching the signals for the whole process; called once by main
// before any other thread starts. Without it (the tests) nothing is caught.
void installInterruptHandling();

// 0 while no stop was asked for, else the signal's number (2 Ctrl+C, 15 SIGTERM).
int interruptSignal();
inline bool interruptRequested() { return interruptSignal() != 0; }
// 130 for Ctrl+C, 143 for SIGTERM: the status a shell expects from a stopped program.
int interruptExitStatus();

// Called by the platform part for each signal caught. The first records the
// stop; the second prints every unit's state on the error output and ends
// the process with interruptExitStatus().
void noteInterrupt(int signal);

// What each unit is doing now, in words, for the second signal's report.
void setUnitState(const std::string& port, const std::string& state);
void clearUnitStates();
std::string unitStatesText();

// For tests: forget any signal caught.
void resetInterrupts();

} // namespace nv::cli
