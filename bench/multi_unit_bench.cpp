// Programs 1, 2, 4, 8 and 16 simulated units at once with the nv820 program
// (write, with the handshake and identification first), each unit sending at
// the line rate (19200 baud 8N2) and taking each request no faster than it
// would arrive, and prints each count's wall time as a ratio to one unit's
// and the program's own processor time per unit (its user and system time,
// the simulators' not counted). One thread per unit spends its time waiting
// for the line, so the goal is a flat line: 16 units within 1.10 of one
// unit's time on an idle machine.

#include "cli/cli_app.h"
#include "sim/factory_memory.h"
#include "sim/pty_server.h"

#include <chrono>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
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

struct Figures {
    double wall = -1;  // seconds; negative when a unit failed
    double cpu = 0;    // the program's user and system seconds
};

// Runs the program itself, its output thrown away; its exit code and rusage.
int runProgram(const std::vector<std::string>& args, rusage& usage) {
    std::fflush(stdout);  // or the child prints what is still buffered again
    const pid_t child = ::fork();
    if (child == 0) {
        std::vector<char*> argv{const_cast<char*>(NV820_PROGRAM)};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        if (std::freopen("/dev/null", "w", stdout) == nullptr || std::freopen("/dev/null", "w", stderr) == nullptr) ::_exit(126);
        ::execv(NV820_PROGRAM, argv.data());
        ::_exit(127);
    }
    int status = 0;
    ::wait4(child, &status, 0, &usage);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

double seconds(const timeval& t) { return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_usec) / 1e6; }

// One write to count units at once.
Figures writeUnits(int count, const std::string& table) {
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
    rusage usage{};
    const auto start = std::chrono::steady_clock::now();
    const int code = runProgram(args, usage);
    Figures f;
    f.wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    f.cpu = seconds(usage.ru_utime) + seconds(usage.ru_stime);
    if (code != 0) {
        std::fprintf(stderr, "%d units: exit %d\n", count, code);
        f.wall = -1;
    }
    return f;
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

    std::printf("nv820 write --no-backup (handshake, identify, erase, write and read back 4116 bytes) at 19200 baud 8N2\n");
    std::printf("%6s %12s %8s %18s\n", "units", "wall time", "ratio", "cpu per unit");
    double one = 0;
    for (const int count : {1, 2, 4, 8, 16}) {
        const Figures f = writeUnits(count, table);
        if (f.wall < 0) return 1;
        if (count == 1) one = f.wall;
        std::printf("%6d %10.2f s %8.3f %15.1f ms\n", count, f.wall, f.wall / one, 1000 * f.cpu / count);
        std::fflush(stdout);
    }
    return 0;
}
