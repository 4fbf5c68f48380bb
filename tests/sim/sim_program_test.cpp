// nv820-sim as a user starts it: attached to a COM entry, answering through
// it, and leaving nothing behind when stopped.

#include "support/temp_folder.h"
#include "sim/wire.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// The program running with its stdout on a pipe.
class SimProcess {
public:
    // The child points its stdout at the pipe and closes both ends, so the test's reader sees
    // end-of-file once the program exits; if pipe() fails, both members stay -1 and the destructor
    // does nothing.
    explicit SimProcess(std::vector<std::string> args) {
        int out[2];
        if (::pipe(out) != 0) return;
        m_pid = ::fork();
        if (m_pid == 0) {
            ::dup2(out[1], STDOUT_FILENO);
            ::close(out[0]);
            ::close(out[1]);
            // argv[0] is the program's own path; a failed execv (for instance an empty path) ends
            // the child with status 127 instead of letting it run on as a copy of the test.
            std::vector<char*> argv;
            const std::string path = programPath();
            argv.push_back(const_cast<char*>(path.c_str()));
            for (std::string& a : args) argv.push_back(a.data());
            argv.push_back(nullptr);
            ::execv(path.c_str(), argv.data());
            ::_exit(127);
        }
        ::close(out[1]);
        m_out = out[0];
    }
    // SIGKILL and waitpid only run when terminate() has not already reaped the child, since
    // terminate() sets m_pid to -1.
    ~SimProcess() {
        if (m_pid > 0) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (m_out >= 0) ::close(m_out);
    }

    // NV_SIM_PATH when set, otherwise where the build puts the program
    // beside this test binary.
    static std::string programPath() {
        if (const char* path = std::getenv("NV_SIM_PATH"); path && *path) return path;
        std::error_code ec;
        const fs::path self = fs::read_symlink("/proc/self/exe", ec);
        if (ec) return "";
        // Two levels up from the test binary is taken as the build root: a test at
        // build/tests/sim_tests gives build/src/sim/nv820-sim.
        return (self.parent_path().parent_path() / "src" / "sim" / "nv820-sim").string();
    }

    // The first line it prints (bounded wait, so a broken program fails the
    // test rather than hanging it).
    std::string firstLine() {
        // Reads one byte at a time so nothing after the newline is consumed; the newline stays in
        // the result, and end-of-file or five silent seconds return whatever arrived, possibly "".
        std::string line;
        pollfd p{m_out, POLLIN, 0};
        char c = 0;
        while (line.find('\n') == std::string::npos && ::poll(&p, 1, 5000) > 0 && ::read(m_out, &c, 1) == 1)
            line.push_back(c);
        return line;
    }

    // Stops it as a user would, and returns its exit status.
    int terminate(int signal) {
        ::kill(m_pid, signal);
        // Signal 0 delivers nothing, so terminate(0) just waits for the program to exit by itself;
        // a death by signal reports -1 rather than a status.
        int status = 0;
        ::waitpid(m_pid, &status, 0);
        m_pid = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

private:
    pid_t m_pid = -1;
    int m_out = -1;
};

class SimProgram : public ::testing::Test {
protected:
    void SetUp() override {
        // Skips instead of failing, so a build without the simulator still passes the rest of the
        // suite.
        if (SimProcess::programPath().empty() || !fs::exists(SimProcess::programPath()))
            GTEST_SKIP() << "nv820-sim is not built (or NV_SIM_PATH names no program): build the nv820-sim target";
    }
};

TEST_F(SimProgram, AttachesToAComEntryAndCleansUpOnEverySignal) {
    // Each signal gets its own scratch folder and process, so cleanup after SIGTERM cannot hide a
    // leftover from SIGINT.
    for (int signal : {SIGTERM, SIGINT}) {
        nv::test::ScratchFolder dir;
        const fs::path ports = dir / "ports";
        SimProcess sim({"--port", "COM2", "--ports-dir", ports.string(), "--no-pacing"});
        const std::string line = sim.firstLine();
        // rfind with position 0 only matches at the start, so this checks that the line begins
        // with the prefix.
        EXPECT_EQ(line.rfind("nv820-sim: NV820 Zeda simulated unit listening on /dev/pts/", 0), 0u) << line;
        EXPECT_NE(line.find("as COM2 (" + (ports / "COM2").string()), std::string::npos) << line;

        // O_NOCTTY keeps the terminal behind the COM entry from becoming the test's controlling
        // terminal.
        const int fd = ::open((ports / "COM2").c_str(), O_RDWR | O_NOCTTY);
        ASSERT_GE(fd, 0);
        const simtest::Bytes request = simtest::connectRequest(0x81);
        ASSERT_EQ(::write(fd, request.data(), request.size()), static_cast<ssize_t>(request.size()));
        simtest::Bytes answer;
        pollfd p{fd, POLLIN, 0};
        std::uint8_t buffer[16];
        // An acknowledgement is four bytes, so reading stops there, at end-of-file, or after five
        // seconds without data.
        while (answer.size() < 4 && ::poll(&p, 1, 5000) > 0) {
            const ssize_t n = ::read(fd, buffer, sizeof buffer);
            if (n <= 0) break;
            answer.insert(answer.end(), buffer, buffer + n);
        }
        EXPECT_EQ(answer, simtest::ack(0x81));
        ::close(fd);

        // Status 0 means the program caught the signal and exited normally rather than being
        // killed by it.
        EXPECT_EQ(sim.terminate(signal), 0);
        // symlink_status also sees a link whose target is gone, so a dangling COM2 entry still
        // fails this check.
        EXPECT_FALSE(fs::exists(fs::symlink_status(ports / "COM2"))) << "signal " << signal;
    }
}

// A regular file already named COM1 must make the program print nothing, exit with status 1, and
// leave the file in place.
TEST_F(SimProgram, RefusesToTakeOverAFile) {
    nv::test::ScratchFolder dir;
    { std::ofstream(dir / "COM1") << "mine"; }
    SimProcess sim({"--port", "COM1", "--ports-dir", dir.path().string()});
    EXPECT_EQ(sim.firstLine(), "");
    EXPECT_EQ(sim.terminate(0), 1);
    EXPECT_TRUE(fs::is_regular_file(dir / "COM1"));
}

} // namespace
