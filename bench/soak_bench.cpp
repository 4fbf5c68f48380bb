// Soak: Write then Read, cycle after cycle, against nv820-sim started for
// each cycle with one fault drawn at random from every fault it has. The
// unit keeps its memory between cycles in a state file, so a cycle starts
// from whatever the one before left.
//
// Each cycle's Write and Read run in a child process with the tool's real
// time-outs (50 ms polls), so that a crash is counted instead of ending the
// soak and a hang is cut off at the cycle's limit. It counts:
//   false successes  Write said "Transmit Success!" but the unit does not
//                    hold what it wrote; Read said "Read Sucess!" but the
//                    image does not hold what the unit holds; or a Read that
//                    failed changed the image anyway
//   hangs            a cycle still running past the limit its fault allows
//                    (the time-outs of every wait, the fault's delays, and a
//                    margin for a busy machine)
//   crashes          the tool's child ended by a signal or an error
//   silent changes   the unit's memory changed in a cycle whose Write
//                    neither succeeded nor told the user anything
// All four must be 0. Also prints the simulator's own failures and the time.
//
// Not a test: it prints figures; it exits 1 only when a count is not 0.
//   soak_bench [--cycles N] [--seed S] [--sim PATH] [--pacing]

#include "bench_rig.h"
#include "link/comm_port.h"
#include "sim/factory_memory.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <poll.h>
#include <random>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using nv::Block;
using ModelRecord = std::array<nv::Byte, nv::kModelRecordSize>;

// ---- what the cycle runs ----------------------------------------------------

struct UnitBlocks {
    Block config{};
    Block database{};
    ModelRecord model{};
    bool operator==(const UnitBlocks&) const = default;
};

UnitBlocks blocksOf(const nv::UnitImage& image) {
    return {image.configImage, image.databaseImage, image.modelImage};
}

// What one operation of a cycle did; plain bytes, for the pipe.
struct OperationReport {
    bool succeeded = false;
    bool told = false;            // a box other than the success
    bool changedImage = false;
    UnitBlocks image;             // as the operation left it
};

// What a cycle's child reports back through a pipe.
struct CycleReport {
    OperationReport write;
    OperationReport read;
};

// One press of the operation's button, the port closed after it as the
// window closes it.
OperationReport runOperation(nv::bench::BenchRig& rig, bool (nv::BlockTransfer::*operation)(), const char* success) {
    const UnitBlocks before = blocksOf(rig.image);
    (rig.transfer.*operation)();
    rig.connection.closePort();
    OperationReport report;
    report.succeeded = rig.hooks.saw(success);
    report.told = std::any_of(rig.hooks.boxes.begin(), rig.hooks.boxes.end(),
                              [&](const std::string& box) { return box != success; });
    report.image = blocksOf(rig.image);
    report.changedImage = report.image != before;
    return report;
}

CycleReport runCycle(const std::string& portsFolder, std::uint32_t seed) {
    CycleReport report;
    std::mt19937 random(seed);
    nv::TCommPort port(portsFolder);

    // Write an image that differs from every other cycle's: keys and a
    // configuration word drawn afresh (and so the model record's sum).
    {
        nv::bench::BenchRig rig(port);
        std::uniform_int_distribution<int> capcode(8, 2097151);
        for (nv::KeyEntry& key : rig.image.keyTable) {
            char digits[8];
            std::snprintf(digits, sizeof digits, "%07d", capcode(random));
            std::memcpy(key.capcode, digits, sizeof key.capcode);
        }
        rig.image.setConfigWord16(nv::cfg::kKeyRepeatSeconds, static_cast<std::uint16_t>(random()));
        report.write = runOperation(rig, &nv::BlockTransfer::WriteDevice, nv::msg::kTransmitSuccess);
    }
    // Read into a start-up image, which differs from what any cycle wrote.
    nv::bench::BenchRig rig(port);
    report.read = runOperation(rig, &nv::BlockTransfer::ReadDevice, nv::msg::kReadSuccess);
    return report;
}

// ---- the faults ---------------------------------------------------------------

struct FaultChoice {
    std::string kind;
    std::vector<std::string> args;   // for nv820-sim
    nv::sim::Faults contents;        // the faults among them that change what Read meets
    double limitSeconds = 0;
};

// Every wait for a byte ends after 101 polls of 50 ms; a failed wait ends
// its operation, so a cycle meets at most two. The rest is the fault's own
// delays over the at most 13 requests and 21000 answer bytes of a Write and
// a Read, and a margin for a busy machine.
constexpr double kByteTimeOut = 101 * 0.050;
constexpr double kMargin = 30.0;
double cycleLimit(double answerDelay, double byteDelay) {
    return kMargin + 2 * kByteTimeOut + 13 * answerDelay + 21000 * byteDelay;
}

FaultChoice drawFault(std::mt19937& random) {
    const auto pick = [&](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
    const auto text = [](int v) { return std::to_string(v); };
    const char* commands[] = {"connect", "erase", "write", "read"};
    FaultChoice f;
    double answerDelay = 0;
    double byteDelay = 0;
    switch (pick(0, 16)) {
    case 0: f.kind = "none"; break;
    case 1: f = {"handshake-reply", {"--handshake-reply", text(pick(0, 255))}, {}, 0}; break;
    case 2: f = {"silent", {"--silent"}, {}, 0}; break;
    case 3: f = {"silent-from", {"--silent-from", text(pick(1, 13))}, {}, 0}; break;
    case 4: f = {"silent-command", {"--silent-command", commands[pick(0, 3)]}, {}, 0}; break;
    case 5: f = {"reject-request", {"--reject-request", text(pick(1, 13))}, {}, 0}; break;
    case 6: f = {"reject-command", {"--reject-command", commands[pick(0, 3)]}, {}, 0}; break;
    case 7:
        f = {"corrupt-reads", {"--corrupt-offset", text(pick(0, 2047))}, {}, 0};
        f.contents.corruptReads = true;
        f.contents.corruptOffset = static_cast<std::size_t>(std::stoi(f.args[1]));
        break;
    case 8: f = {"lose-byte", {"--lose-byte", text(pick(0, 2100))}, {}, 0}; break;
    case 9:
        f = {"extra-bytes", {"--extra-bytes", text(pick(1, 8)), "--extra-byte-value", text(pick(0, 255))}, {}, 0};
        if (pick(0, 1) == 1) f.args.push_back("--extra-after");
        break;
    case 10: {
        // Below the time-out the operations must still work; above it they must fail.
        const int ms = pick(0, 1) == 0 ? pick(50, 1500) : pick(5500, 6000);
        answerDelay = ms / 1000.0;
        f = {"answer-delay", {"--answer-delay", text(ms)}, {}, 0};
        break;
    }
    case 11: {
        const int ms = pick(0, 3) == 0 ? pick(5500, 6000) : 1;
        byteDelay = ms / 1000.0;
        f = {"byte-delay", {"--byte-delay", text(ms)}, {}, 0};
        break;
    }
    case 12: {
        static const char* names[] = {"NV820", "NV820Dizi2", "NV821Dizi", "X"};
        f = {"model-name", {"--model-name", names[pick(0, 3)]}, {}, 0};
        f.contents.modelName = f.args[1];
        break;
    }
    case 13: f = {"old-model", {"--old-model"}, {}, 0}; f.contents.oldModel = true; break;
    case 14: f = {"bad-config-sum", {"--bad-config-sum"}, {}, 0}; f.contents.badConfigSum = true; break;
    case 15: f = {"dizi-model-zero", {"--dizi-model-zero"}, {}, 0}; f.contents.diziModelZero = true; break;
    case 16: f = {"vanish-after", {"--vanish-after", text(pick(1, 12))}, {}, 0}; break;
    }
    f.limitSeconds = cycleLimit(answerDelay, byteDelay);
    return f;
}

// ---- processes ------------------------------------------------------------

struct Exit {
    bool finished = false;   // false: still running at the deadline, killed
    int status = 0;
};

Exit waitUntil(pid_t pid, Clock::time_point deadline) {
    for (;;) {
        int status = 0;
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) return {true, status};
        if (Clock::now() >= deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return {false, status};
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

class Simulator {
public:
    Simulator(const std::string& program, std::vector<std::string> args) {
        int out[2];
        if (::pipe(out) != 0) throw std::runtime_error("pipe");
        m_pid = ::fork();
        if (m_pid < 0) throw std::runtime_error("fork");
        if (m_pid == 0) {
            ::dup2(out[1], STDOUT_FILENO);
            ::close(out[0]);
            ::close(out[1]);
            std::vector<char*> argv{const_cast<char*>(program.c_str())};
            for (std::string& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(program.c_str(), argv.data());
            ::_exit(127);
        }
        ::close(out[1]);
        m_out = out[0];
    }
    ~Simulator() {
        if (m_pid > 0 && !m_stopped) stop();
        if (m_out >= 0) ::close(m_out);
    }
    // Waits for the line that says it listens.
    bool ready() {
        const auto deadline = Clock::now() + std::chrono::seconds(20);
        std::string line;
        while (Clock::now() < deadline) {
            pollfd p{m_out, POLLIN, 0};
            if (::poll(&p, 1, 100) <= 0) continue;
            char c = 0;
            if (::read(m_out, &c, 1) != 1) return false;
            if (c == '\n') return line.find("listening") != std::string::npos;
            line += c;
        }
        return false;
    }
    // True when it ended well: by the stop signal, or on its own (vanished).
    bool stop() {
        m_stopped = true;
        ::kill(m_pid, SIGTERM);
        const Exit e = waitUntil(m_pid, Clock::now() + std::chrono::seconds(10));
        return e.finished && WIFEXITED(e.status) && WEXITSTATUS(e.status) == 0;
    }

private:
    pid_t m_pid = -1;
    int m_out = -1;
    bool m_stopped = false;
};

bool writeAll(int fd, const void* data, std::size_t size) {
    const auto* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

bool readAll(int fd, void* data, std::size_t size, Clock::time_point deadline) {
    auto* p = static_cast<char*>(data);
    while (size > 0) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) return false;
        pollfd pfd{fd, POLLIN, 0};
        if (::poll(&pfd, 1, static_cast<int>(std::min<long long>(left, 1000))) <= 0) continue;
        const ssize_t n = ::read(fd, p, size);
        if (n <= 0) return false;
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

// ---- the unit's memory ------------------------------------------------------

// A unit whose memory returns one byte wrong (at the same place in every
// answer) holds, as far as anyone can tell, that byte.
UnitBlocks asAnswered(UnitBlocks b, const nv::sim::Faults& faults) {
    if (!faults.corruptReads) return b;
    const auto corrupt = [&](auto& block) {
        auto& victim = block[faults.corruptOffset % block.size()];
        victim = static_cast<nv::Byte>(~victim);
    };
    corrupt(b.config);
    corrupt(b.database);
    corrupt(b.model);
    return b;
}

UnitBlocks blocksOf(const nv::sim::UnitMemory& memory) {
    const auto take = [&](std::uint32_t address, auto& into) {
        const auto bytes = memory.read(address, into.size());
        std::copy(bytes.begin(), bytes.end(), into.begin());
    };
    UnitBlocks b;
    take(nv::kConfigAddress, b.config);
    take(nv::kDatabaseAddress, b.database);
    take(nv::kModelRecordAddress, b.model);
    return b;
}

// As the state file holds it; a unit that never stored anything is new.
nv::sim::UnitMemory storedMemory(const fs::path& stateFile) {
    nv::sim::UnitMemory memory = nv::sim::factoryMemory(false);
    std::ifstream in(stateFile, std::ios::binary);
    if (!in) return memory;
    for (std::size_t s = 0; s < nv::sim::kSectorCount; ++s)
        in.read(reinterpret_cast<char*>(memory.sector(s).data()), nv::sim::kSectorSize);
    if (!in) throw std::runtime_error("the state file is short: " + stateFile.string());
    return memory;
}

// ---- the soak ---------------------------------------------------------------

struct Options {
    int cycles = 1000;
    std::uint32_t seed = static_cast<std::uint32_t>(std::random_device{}());
    std::string sim;
    bool pacing = false;
};

const char* kUsage =
    "Usage: soak_bench [--cycles N] [--seed S] [--sim PATH] [--pacing]\n"
    "\n"
    "Write then Read, N times (default 1000), against nv820-sim started for each\n"
    "cycle with one fault drawn at random; counts false successes, hangs, crashes\n"
    "and units changed without a word (all must be 0) and prints the time.\n"
    "  --cycles N   how many cycles\n"
    "  --seed S     the random seed (printed; the same seed draws the same faults)\n"
    "  --sim PATH   the simulator (default: the one built beside this program)\n"
    "  --pacing     the simulator sends at 19200 baud (about 8 s a cycle) instead\n"
    "               of at once\n";

Options parseOptions(int argc, char** argv) {
    Options o;
    o.sim = (fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "src/sim/nv820-sim").string();
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        const auto value = [&]() -> std::string {
            if (i + 1 >= argc) throw std::invalid_argument(a + " needs a value");
            return argv[++i];
        };
        if (a == "--cycles") o.cycles = std::stoi(value());
        else if (a == "--seed") o.seed = static_cast<std::uint32_t>(std::stoul(value()));
        else if (a == "--sim") o.sim = value();
        else if (a == "--pacing") o.pacing = true;
        else if (a == "-h" || a == "--help") {
            std::fputs(kUsage, stdout);
            std::exit(0);
        } else throw std::invalid_argument("unknown option " + a);
    }
    if (o.cycles < 1) throw std::invalid_argument("--cycles must be at least 1");
    return o;
}

struct Tally {
    int cycles = 0, writes = 0, reads = 0;
};

struct Counts {
    int falseSuccesses = 0, hangs = 0, crashes = 0, silentChanges = 0, simulatorFailures = 0;
};

void finding(int cycle, const FaultChoice& f, const std::string& what) {
    std::string args;
    for (const std::string& a : f.args) args += " " + a;
    std::printf("cycle %d (%s):%s\n", cycle, what.c_str(), args.c_str());
}

} // namespace

int main(int argc, char** argv) {
    Options options;
    try {
        options = parseOptions(argc, argv);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "soak_bench: %s\n%s", e.what(), kUsage);
        return 2;
    }
    if (!fs::exists(options.sim)) {
        std::fprintf(stderr, "soak_bench: no simulator at %s (build it, or give --sim)\n", options.sim.c_str());
        return 2;
    }

    const fs::path work = fs::temp_directory_path() / ("nv820-soak-" + std::to_string(::getpid()));
    fs::create_directories(work / "ports");
    const fs::path stateFile = work / "unit.state";

    std::printf("Soak: %d Write-then-Read cycles against %s, a random fault each, seed %u, %s\n",
                options.cycles, options.sim.c_str(), options.seed, options.pacing ? "paced at 19200 baud" : "no pacing");
    std::fflush(stdout);

    std::mt19937 random(options.seed);
    Counts counts;
    std::map<std::string, Tally> byFault;
    double longest = 0;
    double longestShare = 0;
    const auto soakStart = Clock::now();

    for (int cycle = 1; cycle <= options.cycles; ++cycle) {
        const FaultChoice fault = drawFault(random);
        const std::uint32_t cycleSeed = static_cast<std::uint32_t>(random());
        Tally& tally = byFault[fault.kind];
        ++tally.cycles;

        const nv::sim::UnitMemory storedBefore = storedMemory(stateFile);
        std::vector<std::string> args{"--port", "COM1", "--ports-dir", (work / "ports").string(),
                                      "--state", stateFile.string()};
        if (!options.pacing) args.push_back("--no-pacing");
        args.insert(args.end(), fault.args.begin(), fault.args.end());
        Simulator sim(options.sim, args);
        if (!sim.ready()) {
            ++counts.simulatorFailures;
            finding(cycle, fault, "the simulator did not start");
            continue;
        }

        int pipeFds[2];
        if (::pipe(pipeFds) != 0) return 2;
        const auto start = Clock::now();
        const auto deadline = start + std::chrono::duration_cast<Clock::duration>(
                                          std::chrono::duration<double>(fault.limitSeconds));
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(pipeFds[0]);
            int code = 0;
            try {
                const CycleReport report = runCycle((work / "ports").string(), cycleSeed);
                code = writeAll(pipeFds[1], &report, sizeof report) ? 0 : 3;
            } catch (...) {
                code = 4;
            }
            ::_exit(code);
        }
        ::close(pipeFds[1]);
        CycleReport report;
        const bool gotReport = readAll(pipeFds[0], &report, sizeof report, deadline);
        ::close(pipeFds[0]);
        // A child that sent its report ends at once; one that stopped early
        // is given a moment to show how it ended; one past its limit is cut off.
        const auto grace = gotReport ? std::chrono::seconds(10) : Clock::now() >= deadline ? std::chrono::seconds(0)
                                                                                           : std::chrono::seconds(2);
        const Exit ended = waitUntil(child, Clock::now() + grace);
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        longest = std::max(longest, seconds);
        longestShare = std::max(longestShare, seconds / fault.limitSeconds);
        if (!sim.stop()) {
            ++counts.simulatorFailures;
            finding(cycle, fault, "the simulator did not end well");
        }

        if (!gotReport && Clock::now() >= deadline) {
            ++counts.hangs;
            finding(cycle, fault, "still running after " + std::to_string(fault.limitSeconds) + " s");
            continue;
        }
        if (!gotReport || !ended.finished || !WIFEXITED(ended.status) || WEXITSTATUS(ended.status) != 0) {
            ++counts.crashes;
            finding(cycle, fault, WIFSIGNALED(ended.status) ? "the tool crashed, signal " + std::to_string(WTERMSIG(ended.status))
                                                           : "the tool ended with an error");
            continue;
        }
        if (report.write.succeeded) ++tally.writes;
        if (report.read.succeeded) ++tally.reads;

        const nv::sim::UnitMemory storedAfter = storedMemory(stateFile);
        const UnitBlocks unitAfter = blocksOf(storedAfter);
        if (report.write.succeeded && unitAfter != report.write.image) {
            ++counts.falseSuccesses;
            finding(cycle, fault, "Write said it succeeded, the unit holds something else");
        }
        const bool unitChanged = storedAfter.sector(0) != storedBefore.sector(0);
        if (unitChanged && !report.write.succeeded && !report.write.told) {
            ++counts.silentChanges;
            finding(cycle, fault, "the unit changed, the user was told nothing");
        }
        // Read met what the unit held then: what this cycle stored, or else
        // what it held before with the simulator's start-up faults over it.
        nv::sim::UnitMemory metByRead = storedAfter;
        if (!unitChanged) nv::sim::applyContentFaults(metByRead, fault.contents);
        if (report.read.succeeded && asAnswered(blocksOf(metByRead), fault.contents) != report.read.image) {
            ++counts.falseSuccesses;
            finding(cycle, fault, "Read said it succeeded, the image holds something else");
        }
        if (!report.read.succeeded && report.read.changedImage) {
            ++counts.falseSuccesses;
            finding(cycle, fault, "a Read that failed changed the image");
        }
        if (cycle % 50 == 0) {
            std::printf("  %d cycles, %.0f s\n", cycle, std::chrono::duration<double>(Clock::now() - soakStart).count());
            std::fflush(stdout);
        }
    }
    const double total = std::chrono::duration<double>(Clock::now() - soakStart).count();
    fs::remove_all(work);

    std::printf("\n%-16s %7s %7s %7s\n", "fault", "cycles", "writes", "reads");
    for (const auto& [kind, t] : byFault) std::printf("%-16s %7d %7d %7d\n", kind.c_str(), t.cycles, t.writes, t.reads);
    std::printf("\ncycles %d, time %.0f s (%.2f s a cycle, longest %.1f s, at most %.0f%% of its limit)\n",
                options.cycles, total, total / options.cycles, longest, 100 * longestShare);
    std::printf("false successes %d, hangs %d, crashes %d, units changed without a word %d"
                " (simulator failures %d)\n",
                counts.falseSuccesses, counts.hangs, counts.crashes, counts.silentChanges, counts.simulatorFailures);
    const bool clean = counts.falseSuccesses == 0 && counts.hangs == 0 && counts.crashes == 0 &&
                       counts.silentChanges == 0 && counts.simulatorFailures == 0;
    return clean ? 0 : 1;
}
