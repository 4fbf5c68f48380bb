#include "cli/interrupts.h"

#include <csignal>
#include <pthread.h>
#include <thread>

namespace nv::cli {

void installInterruptHandling() {
    // Blocked in this thread, and so in every thread started after it; the
    // one thread below takes them with sigwait, where any work is safe.
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    std::thread([set] {
        for (;;) {
            int signal = 0;
            if (sigwait(&set, &signal) == 0) noteInterrupt(signal);
        }
    }).detach();
}

} // namespace nv::cli
