#include "cli/interrupts.h"

#include <windows.h>

namespace nv::cli {

namespace {

// Runs on a thread of its own, as the system starts one for each event.
BOOL WINAPI onConsoleEvent(DWORD event) {
    switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
        noteInterrupt(2);
        return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
        noteInterrupt(15);
        return TRUE;
    default:
        return FALSE;
    }
}

} // namespace

void installInterruptHandling() { SetConsoleCtrlHandler(onConsoleEvent, TRUE); }

} // namespace nv::cli
