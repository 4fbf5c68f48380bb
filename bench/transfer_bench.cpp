// How close Write, Read and the full 64 KiB S29 image come to the serial
// line's own limit.
//
// The simulated unit answers at 19200 baud 8N2 and takes each request no
// faster than it would arrive at that rate. A relay between the tool's port
// and the unit counts every byte in both directions; the line-time limit is
// that count x 11 bits / 19200 baud. The figure printed is the ratio of the
// wall time to that limit: 1.00 would be a line never idle.
//
// Each operation runs twice in one run: first as the tool waited before it
// waited on the port itself (every empty poll a full 50 ms sleep, so an
// answer is noticed up to 50 ms late), then as it waits now.
//
// The tool's own pauses are part of the protocol, not line time: the 100 ms
// settling pause before each connect request is owed to the unit. A third
// figure counts them in the limit, wall time / (line time + pauses): what
// waiting on the line alone can come close to.
//
// Not a test: it prints figures and always exits 0 unless the set-up fails.

#include "bench_rig.h"
#include "link/comm_port.h"
#include "link/image_programming.h"
#include "sim/factory_memory.h"
#include "sim/line_rate.h"
#include "sim/pty_server.h"

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <random>
#include <stdexcept>
#include <poll.h>
#include <pty.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <fcntl.h>

namespace {

using Clock = std::chrono::steady_clock;

// The port as the tool used to wait on it: each empty poll slept through in
// full, whatever arrived meanwhile.
class PolledPort : public nv::ByteLink {
public:
    explicit PolledPort(nv::TCommPort& port) : m_port(port) {}
    void OpenWith(std::uint32_t rate, const std::string& name, int framing) override { m_port.OpenWith(rate, name, framing); }
    void Close() override { m_port.Close(); }
    bool IsOpen() const override { return m_port.IsOpen(); }
    void Write(const std::uint8_t* buffer, std::uint32_t count) override { m_port.Write(buffer, count); }
    std::uint32_t BytesWaiting() override { return m_port.BytesWaiting(); }
    std::uint8_t ReadByte() override { return m_port.ReadByte(); }
    void Purge() override { m_port.Purge(); }
    bool WaitForByte(std::chrono::milliseconds timeout) override {
        std::this_thread::sleep_for(timeout);
        return m_port.BytesWaiting() > 0;
    }

private:
    nv::TCommPort& m_port;
};

// Copies bytes between the tool's pty and the unit's, counting them.
class CountingRelay {
public:
    explicit CountingRelay(const std::string& unitPath) {
        char name[256] = {};
        int toolSlave = -1;
        if (::openpty(&m_toolMaster, &toolSlave, name, nullptr, nullptr) != 0) throw std::runtime_error("openpty");
        m_toolSlave = toolSlave;  // held so the pty outlives the tool's opens and closes
        m_toolPath = name;
        m_unit = ::open(unitPath.c_str(), O_RDWR | O_NOCTTY);
        if (m_unit < 0) throw std::runtime_error("cannot open the unit's pty");
        m_thread = std::thread([this] { run(); });
    }
    ~CountingRelay() {
        m_stop = true;
        m_thread.join();
        ::close(m_unit);
        ::close(m_toolMaster);
        ::close(m_toolSlave);
    }
    const std::string& toolPath() const { return m_toolPath; }
    long long bytes() const { return m_bytes; }

    // Starts counting afresh for an operation that starts now.
    void start() {
        std::lock_guard lock(m_mutex);
        m_bytes = 0;
        m_toolIdle = {};
        m_lastAnswerByte = Clock::now();
        m_unitSpokeLast = true;
    }
    // The time the line stood idle waiting for the tool: from the start (or
    // the last byte of an answer) to the tool's next request, and from the
    // last answer to the end of the operation. The unit's own delays, its
    // pacing slips on a busy machine included, are not in it.
    Clock::duration toolIdle(Clock::time_point end) const {
        std::lock_guard lock(m_mutex);
        return m_toolIdle + (m_unitSpokeLast ? end - m_lastAnswerByte : Clock::duration{});
    }

private:
    void run() {
        std::uint8_t buffer[4096];
        while (!m_stop) {
            pollfd fds[2] = {{m_toolMaster, POLLIN, 0}, {m_unit, POLLIN, 0}};
            if (::poll(fds, 2, 20) <= 0) continue;
            if ((fds[0].revents & POLLIN) && forward(m_toolMaster, m_unit, buffer, sizeof buffer) > 0)
                noted(false);
            if ((fds[1].revents & POLLIN) && forward(m_unit, m_toolMaster, buffer, sizeof buffer) > 0)
                noted(true);
        }
    }
    ssize_t forward(int from, int to, std::uint8_t* buffer, std::size_t size) {
        const ssize_t n = ::read(from, buffer, size);
        if (n <= 0) return n;
        m_bytes += n;
        for (ssize_t done = 0; done < n;) {
            const ssize_t w = ::write(to, buffer + done, static_cast<std::size_t>(n - done));
            if (w > 0) done += w;
            else if (errno != EAGAIN && errno != EINTR) break;
        }
        return n;
    }
    void noted(bool fromUnit) {
        std::lock_guard lock(m_mutex);
        const auto now = Clock::now();
        if (!fromUnit && m_unitSpokeLast) m_toolIdle += now - m_lastAnswerByte;
        if (fromUnit) m_lastAnswerByte = now;
        m_unitSpokeLast = fromUnit;
    }

    int m_toolMaster = -1;
    int m_toolSlave = -1;
    int m_unit = -1;
    std::string m_toolPath;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::atomic<long long> m_bytes{0};
    mutable std::mutex m_mutex;
    Clock::duration m_toolIdle{};
    Clock::time_point m_lastAnswerByte{};
    bool m_unitSpokeLast = true;
};

struct Figure {
    double seconds = 0;
    double ratio = 0;
    double idleRatio = 0;
    double pausedRatio = 0;
    long long bytes = 0;
};

Figure measure(const CountingRelay& relay, Clock::time_point start, int pausedMs) {
    const auto end = Clock::now();
    Figure f;
    f.seconds = std::chrono::duration<double>(end - start).count();
    const double idle = std::chrono::duration<double>(relay.toolIdle(end)).count();
    const double limit = static_cast<double>(relay.bytes()) * nv::sim::kLineBitsPerByte / nv::sim::kLineBaud;
    f.bytes = relay.bytes();
    f.ratio = f.seconds / limit;
    f.idleRatio = (limit + idle) / limit;
    f.pausedRatio = f.seconds / (limit + pausedMs / 1000.0);
    return f;
}

// Every byte of the image differs from 0xFF, so no chunk is skipped.
nv::ProgramImage fullImage() {
    nv::ProgramImage image;
    std::mt19937 random(820);
    for (auto& b : image.bytes) b = static_cast<std::uint8_t>(random() % 0xFF);
    image.ImageByteCount = static_cast<std::uint32_t>(image.bytes.size());
    return image;
}

// One run of Write, Read and the image over the given link.
struct Run {
    Figure write, read, image;
    std::string outcomes;
};

Run runAll(nv::ByteLink& link, CountingRelay& relay) {
    nv::bench::BenchRig rig(link);
    nv::ImageProgramming imaging(rig.connection, rig.transfer);
    Run run;

    relay.start();
    rig.hooks.sleptMs = 0;
    auto start = Clock::now();
    rig.transfer.WriteDevice();
    run.write = measure(relay, start, rig.hooks.sleptMs);
    run.outcomes += "Write: " + rig.hooks.lastBox();
    rig.connection.closePort();

    relay.start();
    rig.hooks.sleptMs = 0;
    start = Clock::now();
    rig.transfer.ReadDevice();
    run.read = measure(relay, start, rig.hooks.sleptMs);
    run.outcomes += "; Read: " + rig.hooks.lastBox();

    const nv::ProgramImage s29 = fullImage();
    relay.start();
    rig.hooks.sleptMs = 0;
    start = Clock::now();
    imaging.WriteImage(s29, "bench.s29");
    run.image = measure(relay, start, rig.hooks.sleptMs);
    run.outcomes += "; image: " + rig.hooks.lastBox();
    rig.connection.closePort();
    return run;
}

void print(const char* what, const Figure& before, const Figure& now) {
    std::printf("%-5s %6lld bytes  before %7.3f s ratio %.3f (idle-line %.3f, with pauses %.3f)  |  now %7.3f s "
                "ratio %.3f (idle-line %.3f, with pauses %.3f)\n",
                what, now.bytes, before.seconds, before.ratio, before.idleRatio, before.pausedRatio, now.seconds,
                now.ratio, now.idleRatio, now.pausedRatio);
}

} // namespace

int main() {
    nv::sim::PtyServerOptions options;
    options.paceLineRate = true;
    options.paceReceive = true;
    nv::sim::PtyServer server(nv::sim::SimulatedUnit(nv::sim::factoryMemory(false)), options);
    server.start();
    CountingRelay relay(server.slavePath());

    const auto ports = std::filesystem::temp_directory_path() / ("nv820-bench-" + std::to_string(::getpid()));
    std::filesystem::create_directories(ports);
    std::filesystem::create_symlink(relay.toolPath(), ports / "COM1");

    nv::TCommPort port(ports.string());
    PolledPort polled(port);
    std::printf("Write, Read and a 64 KiB S29 image against the simulated unit at 19200 baud 8N2 (11 bits a byte);\n"
                "ratio = wall time / line time of the bytes moved (1.00: a line never idle);\n"
                "idle-line = (line time + time the line waited for the tool) / line time;\n"
                "with pauses = wall time / (line time + the tool's settling pauses)\n");
    std::fflush(stdout);
    const Run before = runAll(polled, relay);
    const Run now = runAll(port, relay);
    print("Write", before.write, now.write);
    print("Read", before.read, now.read);
    print("Image", before.image, now.image);
    std::printf("outcomes before: %s\noutcomes now:    %s\n", before.outcomes.c_str(), now.outcomes.c_str());

    std::filesystem::remove_all(ports);
    return 0;
}
