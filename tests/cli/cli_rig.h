/*
 * Test harness that starts simulated units behind pseudo-terminal servers, links each under a COM
 * name in a scratch ports folder, and runs the CLI entry point in-process with both output streams
 * captured. Units are numbered in the order they are added, so unit(i) sits behind COM(i+1). run()
 * points the CLI at the rig's ports folder, while runPlain() passes the arguments as given.
 */
#pragma once
// nv820 run in-process against simulated units on pseudo-terminals, each
// behind a COM entry of a private ports folder.

#include "cli/cli_app.h"
#include "sim/factory_memory.h"
#include "sim/pty_server.h"
#include "support/temp_folder.h"

#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace nv::test {

struct CliRun {
    // Stays -1 until runCli has returned, so a CliRun that was never filled in does not read as
    // success.
    int code = -1;
    std::string out;
    std::string err;
};

class CliRig {
public:
    // One healthy unit on COM1 unless told otherwise.
    explicit CliRig(std::vector<sim::Faults> units = {sim::Faults{}}, bool blank = false) {
        for (std::size_t i = 0; i < units.size(); ++i) addUnit(units[i], blank);
    }

    sim::PtyServer& addUnit(const sim::Faults& faults = {}, bool blank = false,
                            sim::PtyServerOptions options = {}) {
        m_servers.push_back(std::make_unique<sim::PtyServer>(sim::SimulatedUnit(sim::factoryMemory(blank), faults),
                                                             std::move(options)));
        // The server is started before its slave path is linked, and the COM number is the count
        // after push_back: the first unit is COM1, the second COM2.
        m_servers.back()->start();
        ports.linkPort("COM" + std::to_string(m_servers.size()), m_servers.back()->slavePath());
        return *m_servers.back();
    }

    // at() throws std::out_of_range for an index past the units added.
    sim::PtyServer& unit(std::size_t i) { return *m_servers.at(i); }

    // Reads the simulated memory through withUnit and copies it into a plain byte vector, for
    // comparison with file contents.
    std::vector<std::uint8_t> unitBytes(std::size_t i, std::uint32_t address, std::size_t count) {
        return unit(i).withUnit([&](sim::SimulatedUnit& u) {
            const auto bytes = u.memory().read(address, count);
            return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
        });
    }

    // nv820 with the rig's ports folder.
    CliRun run(std::vector<std::string> args) {
        // Prepended, so the subcommand and its arguments keep their order after the global option.
        args.insert(args.begin(), {"--ports-dir", ports.str()});
        return runPlain(args);
    }

    static CliRun runPlain(const std::vector<std::string>& args) {
        std::ostringstream out;
        std::ostringstream err;
        CliRun r;
        r.code = cli::runCli(args, out, err, false);
        r.out = out.str();
        r.err = err.str();
        return r;
    }

    std::string file(const std::string& name) const { return files.file(name); }

    // ports holds only the COM links; files holds the test's own tables, CSVs, backups and logs,
    // whose paths come from file().
    ScratchFolder ports;
    ScratchFolder files;

private:
    std::vector<std::unique_ptr<sim::PtyServer>> m_servers;
};

} // namespace nv::test
