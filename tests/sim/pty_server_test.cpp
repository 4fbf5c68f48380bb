/*
 * Runs a PtyServer and drives its slave pseudo-terminal the way the tool drives a serial port.
 * SlaveEnd opens the slave raw, sends requests built by the simtest helpers, and reads answers
 * back with bounded polling. Each test then compares those bytes with simtest's expected frames.
 * The tests cover plain answers, reopening the port, paced output, faults changed through withUnit
 * while serving, memory kept across servers in a state file, hang-up after vanishing, dropping a
 * half-sent request, and stopping with an answer still due.
 */
#include "sim/pty_server.h"
#include "sim/state_file.h"
#include "sim/wire.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <filesystem>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace nv::sim {
namespace {

// The tool's end of the line: the slave opened the way a serial port is.
class SlaveEnd {
public:
    // O_NOCTTY keeps the slave from becoming the test's controlling terminal, and O_NONBLOCK makes
    // reads return at once, so receive and drain wait only in poll. If open fails, m_fd stays
    // negative, the terminal setup is skipped and ok reports false.
    explicit SlaveEnd(const std::string& path) : m_fd(::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK)) {
        if (m_fd >= 0) {
            // cfmakeraw turns off echo and line processing, so binary frames pass unchanged in
            // both directions.
            termios t{};
            ::tcgetattr(m_fd, &t);
            ::cfmakeraw(&t);
            ::tcsetattr(m_fd, TCSANOW, &t);
        }
    }
    ~SlaveEnd() {
        if (m_fd >= 0) ::close(m_fd);
    }
    bool ok() const { return m_fd >= 0; }

    // ASSERT_EQ inside a void member returns only from send on a short write; the test goes on and
    // fails on the missing answer.
    void send(const Bytes& bytes) { ASSERT_EQ(::write(m_fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size())); }

    // Collects count bytes; gives up after a generous bound so a broken server
    // fails the test instead of hanging it. Nothing here measures time.
    Bytes receive(std::size_t count) {
        Bytes got;
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // Each pass waits at most 50 ms. A quiet poll without hang-up simply loops, so only the
        // five-second bound, a hang-up or error, or a failed read ends it early, and a short
        // result shows up as a mismatch in the caller.
        while (got.size() < count && std::chrono::steady_clock::now() < giveUp) {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, 50) <= 0 || !(p.revents & POLLIN)) {
                if (p.revents & (POLLHUP | POLLERR)) break;
                continue;
            }
            std::uint8_t buffer[4096];
            // Reading no more than the bytes still wanted leaves anything beyond count in the line
            // for the next receive.
            const ssize_t n = ::read(m_fd, buffer, std::min(sizeof buffer, count - got.size()));
            if (n <= 0) break;
            got.insert(got.end(), buffer, buffer + n);
        }
        return got;
    }

    // Whatever arrives within a short while: for checking that nothing does.
    Bytes drain(int ms) {
        Bytes got;
        pollfd p{m_fd, POLLIN, 0};
        // The loop ends at the first quiet period of ms; each arriving chunk starts the wait
        // again.
        while (::poll(&p, 1, ms) > 0 && (p.revents & POLLIN)) {
            std::uint8_t buffer[256];
            const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
            if (n <= 0) break;
            got.insert(got.end(), buffer, buffer + n);
        }
        return got;
    }

    int fd() const { return m_fd; }

private:
    int m_fd;
};

TEST(PtyServer, AnswersARequestOnTheSlave) {
    PtyServer server;
    server.start();
    ASSERT_FALSE(server.slavePath().empty());
    SlaveEnd line(server.slavePath());
    ASSERT_TRUE(line.ok());
    line.send(simtest::connectRequest(0x81));
    EXPECT_EQ(line.receive(4), simtest::ack(0x81));
    line.send({0x0E});
    EXPECT_EQ(line.receive(1), Bytes{0x06});

    // The length to collect grows with the count asked for: 20 payload bytes make 14 + 20 + 2 + 1
    // = 37 bytes.
    const Bytes read = simtest::readRequest(0x82, 0x99000, 20);
    line.send(read);
    const auto answer = simtest::parseReadAnswer(line.receive(14 + 20 + 2 + 1));
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(std::string(answer->payload.begin(), answer->payload.begin() + 9), "NV820Dizi");
}

TEST(PtyServer, SurvivesTheToolClosingAndReopeningThePort) {
    PtyServer server;
    server.start();
    // Each round opens a new slave and closes it when the loop body ends; the differing first
    // argument makes each expected ack differ from the earlier rounds' acks.
    for (std::uint8_t round = 0; round < 3; ++round) {
        SlaveEnd line(server.slavePath());
        ASSERT_TRUE(line.ok()) << "round " << int(round);
        line.send(simtest::connectRequest(static_cast<std::uint8_t>(0x81 + round)));
        EXPECT_EQ(line.receive(4), simtest::ack(static_cast<std::uint8_t>(0x81 + round)));
    }
}

TEST(PtyServer, PacedAnswersArriveWhole) {
    PtyServerOptions options;
    // With both kinds of pacing on, the answer must still arrive complete within receive's
    // five-second bound.
    options.paceLineRate = true;
    options.paceReceive = true;
    PtyServer server(SimulatedUnit(), options);
    server.start();
    SlaveEnd line(server.slavePath());
    line.send(simtest::readRequest(0x83, 0xEFE00, 2));
    const auto answer = simtest::parseReadAnswer(line.receive(14 + 2 + 2 + 1));
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->payload, (Bytes{0x01, 0x05}));
}

TEST(PtyServer, FaultsCanBeChangedWhileServing) {
    PtyServer server;
    server.start();
    SlaveEnd line(server.slavePath());
    // A fault set through withUnit applies to the next request on the already open line; assigning
    // a default Faults brings the ack back.
    server.withUnit([](SimulatedUnit& u) { u.faults().rejectCommand = 0x18; });
    line.send(simtest::connectRequest(0x84));
    EXPECT_EQ(line.receive(4), simtest::rejection(0x84));
    server.withUnit([](SimulatedUnit& u) { u.faults() = Faults{}; });
    line.send(simtest::connectRequest(0x85));
    EXPECT_EQ(line.receive(4), simtest::ack(0x85));
}

TEST(PtyServer, KeepsMemoryInTheStateFile) {
    const std::string path =
        (std::filesystem::temp_directory_path() / ("nv820-sim-state-" + std::to_string(::getpid()))).string();
    std::filesystem::remove(path);
    {
        PtyServerOptions options;
        options.stateFile = path;
        PtyServer server(SimulatedUnit(startingMemory(path, false)), options);
        server.start();
        SlaveEnd line(server.slavePath());
        line.send(simtest::eraseRequest(0x86, 0x90000));
        EXPECT_EQ(line.receive(4), simtest::ack(0x86));
        line.send(simtest::writeRequest(0x87, 0x99000, {'N', 'V', '8', '0', '0'}));
        EXPECT_EQ(line.receive(4), simtest::ack(0x87));
    }
    // A new run starts from what the last one left.
    PtyServerOptions options;
    options.stateFile = path;
    PtyServer server(SimulatedUnit(startingMemory(path, false)), options);
    server.start();
    SlaveEnd line(server.slavePath());
    line.send(simtest::readRequest(0x88, 0x99000, 6));
    const auto answer = simtest::parseReadAnswer(line.receive(14 + 6 + 2 + 1));
    ASSERT_TRUE(answer.has_value());
    // Of the six bytes read back by the second server, the first five are the ones written and the
    // sixth, never written, reads 0xFF.
    EXPECT_EQ(answer->payload, (Bytes{'N', 'V', '8', '0', '0', 0xFF}));
    std::filesystem::remove(path);
}

TEST(PtyServer, VanishingHangsUpTheLine) {
    Faults faults;
    // With vanishAfterRequests at 1 the unit answers one request and then hangs up, after which
    // the slave cannot be opened again.
    faults.vanishAfterRequests = 1;
    PtyServer server(SimulatedUnit(factoryMemory(false), faults));
    server.start();
    SlaveEnd line(server.slavePath());
    line.send(simtest::connectRequest(0x89));
    EXPECT_EQ(line.receive(4), simtest::ack(0x89));
    // The hang-up shows as POLLHUP or a failing read on the tool's side.
    pollfd p{line.fd(), POLLIN, 0};
    ASSERT_GT(::poll(&p, 1, 5000), 0);
    std::uint8_t byte = 0;
    EXPECT_TRUE((p.revents & POLLHUP) || ::read(line.fd(), &byte, 1) <= 0);
    EXPECT_TRUE(server.vanished());
    EXPECT_FALSE(SlaveEnd(server.slavePath()).ok());
}

// Waits (boundedly) until the served unit is or is not in the middle of a request.
bool waitForMidRequest(PtyServer& server, bool mid) {
    // Polls every millisecond for up to five seconds, comparing the unit's midRequest, fetched
    // through withUnit, with the wanted state.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (std::chrono::steady_clock::now() < giveUp) {
        if (server.withUnit([](SimulatedUnit& u) { return u.midRequest(); }) == mid) return true;
        ::usleep(1000);
    }
    return false;
}

TEST(PtyServer, ForgetsARequestItsSenderAbandoned) {
    PtyServerOptions options;
    options.unfinishedTimeout = std::chrono::milliseconds(200);
    PtyServer server(SimulatedUnit(), options);
    server.start();
    SlaveEnd line(server.slavePath());
    const Bytes request = simtest::connectRequest(0x8A);
    // Only the first 12 bytes are sent, so the unit stays mid-request until the 200 ms
    // unfinishedTimeout lets it drop the partial frame.
    line.send(Bytes(request.begin(), request.begin() + 12));
    ASSERT_TRUE(waitForMidRequest(server, true));
    ASSERT_TRUE(waitForMidRequest(server, false));
    // The handshake is heard as a handshake, not as the tail of that frame.
    line.send({0x0E});
    EXPECT_EQ(line.receive(1), Bytes{0x06});
}

TEST(PtyServer, StopsWhileAnAnswerIsStillDue) {
    Faults faults;
    // A 60-second delay is far longer than the test, so a stop that waited it out would show at
    // once.
    faults.answerDelayMs = 60'000;
    PtyServer server(SimulatedUnit(factoryMemory(false), faults));
    server.start();
    SlaveEnd line(server.slavePath());
    line.send({0x0E});
    EXPECT_EQ(line.drain(20), Bytes{});
    server.stop();   // must not wait out the delay
}

} // namespace
} // namespace nv::sim
