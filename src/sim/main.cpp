// nv820-sim: a simulated NV820 Zeda unit on a pseudo-terminal.

#include "common/version.h"
#include "link/port_names.h"
#include "sim/port_link.h"
#include "sim/pty_server.h"
#include "sim/sim_options.h"
#include "sim/state_file.h"

#include <csignal>
#include <cstdio>
#include <new>
#include <ctime>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// Blocks the stop signals in every thread (the server's thread inherits the
// mask), so that they are taken here, one at a time, with sigtimedwait and
// the link is removed by ordinary code rather than a signal handler.
sigset_t stopSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    return set;
}

int serve(const nv::sim::SimOptions& options) {
    using namespace nv::sim;
    const sigset_t signals = stopSignals();
    // A closed stdout (the starting shell went away) must not kill the unit.
    std::signal(SIGPIPE, SIG_IGN);

    PtyServerOptions serverOptions;
    serverOptions.paceLineRate = options.paceLineRate;
    serverOptions.paceReceive = options.paceReceive;
    serverOptions.stateFile = options.stateFile;
    PtyServer server(SimulatedUnit(startingMemory(options.stateFile, options.blank), options.faults), serverOptions);
    server.start();

    std::optional<PortLink> link;
    std::string where = server.slavePath();
    if (!options.portName.empty()) {
        const std::string folder = options.portsFolder.empty() ? nv::defaultPortsFolder() : options.portsFolder;
        link.emplace(folder, options.portName, server.slavePath());
        where += " as " + options.portName + " (" + link->path() + " -> " + server.slavePath() + ")";
    }
    std::printf("nv820-sim: NV820 Zeda simulated unit listening on %s\n", where.c_str());
    std::fflush(stdout);

    const timespec tick{0, 100'000'000};
    for (;;) {
        if (sigtimedwait(&signals, nullptr, &tick) > 0) break;
        if (server.vanished()) {
            const unsigned count = server.withUnit([](SimulatedUnit& u) { return u.requestCount(); });
            std::printf("nv820-sim: the unit vanished after %u requests\n", count);
            break;
        }
    }
    server.stop();
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    nv::sim::SimOptions options;
    try {
        options = nv::sim::parseSimOptions(std::vector<std::string>(argv + 1, argv + argc));
    } catch (const std::invalid_argument& e) {
        std::fprintf(stderr, "nv820-sim: %s\nTry 'nv820-sim --help'.\n", e.what());
        return 2;
    }
    if (options.help) {
        std::fputs(nv::sim::simUsage().c_str(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("nv820-sim %s\n", nv::kVersion);
        return 0;
    }
    try {
        return serve(options);
    } catch (const std::bad_alloc&) {
        std::fputs("nv820-sim: not enough memory\n", stderr);
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "nv820-sim: %s\n", e.what());
        return 1;
    }
}
