// Programs 1, 2, 4 and 8 simulated units at once with nv820 write, each unit
// sending at the line rate (19200 baud 8N2) and taking each request no
// faster than it would arrive, and prints each count's wall time as a ratio
// to one unit's. One thread per unit spends its time waiting for the line,
// so the goal is a flat line: 8 units within 1.10 of one unit's time.

#include "cli/cli_app.h"
#include "sim/factory_memory.h"
#include "sim/pty_server.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct Folder {
    Folder() {
        std::random_device random;
        path = fs::temp_directory_path() / ("nv820-bench-" + std::to_string(random()));
        fs::create_directories(path);
    }
    ~Folder() {
        std::error_code ignored;
        fs::remove_all(path, ignored);
    }
    fs::path path;
};

int runCli(const std::vector<std::string>& args, std::string& out, std::string& err) {
    std::ostringstream o;
    std::ostringstream e;
    const int code = nv::cli::runCli(args, o, e, false);
    out = o.str();
    err = e.str();
    return code;
}

// Wall time of one write to count units at once, in seconds; negative when
// a unit failed.
double writeUnits(int count, const std::string& table) {
    Folder ports;
    std::vector<std::unique_ptr<nv::sim::PtyServer>> units;
    std::vector<std::string> args{"--ports-dir", ports.path.string(), "write", "--no-backup"};
    for (int i = 0; i < count; ++i) {
        nv::sim::PtyServerOptions options;
        options.paceLineRate = true;
        options.paceReceive = true;
        units.push_back(std::make_unique<nv::sim::PtyServer>(nv::sim::SimulatedUnit(), options));
        units.back()->start();
        const std::string name = "COM" + std::to_string(i + 1);
        fs::create_symlink(units.back()->slavePath(), ports.path / name);
        args.insert(args.end(), {"--port", name});
    }
    args.push_back(table);
    std::string out;
    std::string err;
    const auto start = std::chrono::steady_clock::now();
    const int code = runCli(args, out, err);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (code != 0) {
        std::fprintf(stderr, "%d units: exit %d\n%s%s", count, code, out.c_str(), err.c_str());
        return -1;
    }
    return seconds;
}

} // namespace

int main() {
    // The table every unit gets: what a new unit holds.
    Folder files;
    const std::string table = (files.path / "unit.tbl").string();
    {
        nv::sim::PtyServer unit;
        unit.start();
        Folder ports;
        fs::create_symlink(unit.slavePath(), ports.path / "COM1");
        std::string out;
        std::string err;
        if (runCli({"--ports-dir", ports.path.string(), "read", "--port", "COM1", "-o", table}, out, err) != 0) {
            std::fprintf(stderr, "could not read the table: %s\n", err.c_str());
            return 1;
        }
    }

    std::printf("nv820 write (identify, erase, write and read back 4116 bytes) at 19200 baud 8N2\n");
    std::printf("%6s %12s %12s\n", "units", "wall time", "ratio");
    double one = 0;
    for (const int count : {1, 2, 4, 8}) {
        const double seconds = writeUnits(count, table);
        if (seconds < 0) return 1;
        if (count == 1) one = seconds;
        std::printf("%6d %10.2f s %12.3f\n", count, seconds, seconds / one);
        std::fflush(stdout);
    }
    return 0;
}
