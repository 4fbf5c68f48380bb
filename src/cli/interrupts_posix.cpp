#include "cli/interrupts.h"

#include <csignal>
#include <pthread.h>
#include <thread>

namespace nv::cli {

void installInterruptHandling() {
    // A reader that went away makes writes fail with EPIPE instead of ending
    // the program with units half-written; the writer notices and stops.
    std::signal(SIGPIPE, SIG_IGN);
    // Every signal whose default is to end the program and that can be
    // caught: blocked in this thread, and so in every thread started after
    // it; the one thread below takes them with sigwait, where any work is safe.
    sigset_t set;
    sigemptyset(&set);
    for (const int s : {SIGHUP, SIGINT, SIGQUIT, SIGTERM, SIGALRM, SIGUSR1, SIGUSR2, SIGXCPU, SIGXFSZ, SIGVTALRM, SIGPROF})
        sigaddset(&set, s);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    std::thread([set] {
        for (;;) {
            int signal = 0;
            if (sigwait(&set, &signal) == 0) noteInterrupt(signal);
        }
    }).detach();
}

} // namespace nv::cli
