#pragma once
// Serves a SimulatedUnit on a pseudo-terminal from a background thread: the
// tool (or a test) opens the slave side like any serial port.
//
//   nv::sim::PtyServer server;                 // a programmed, healthy unit; no pacing
//   server.start();                            // throws std::system_error
//   nv::TCommPort port;
//   port.OpenWith(19200, server.slavePath(), 2);   // a path is taken as it stands
//   ...
//   server.withUnit([](nv::sim::SimulatedUnit& u) { u.faults().silent = true; });
//   server.stop();                             // the destructor stops it too
//
// Give the unit its faults up front (PtyServer(SimulatedUnit(memory, faults)))
// or change them through withUnit() at any time; withUnit() is also how a test
// looks at the memory after the tool wrote it.
//
// The pty outlives every open and close of its slave side: the server holds a
// slave descriptor of its own, so the master never sees a hang-up and the
// tool can open the port again and again. (An exclusive lock on the slave
// must therefore be one that ends with the tool's own descriptor, like
// flock(); TIOCEXCL would outlive it.)

#include "sim/simulated_unit.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace nv::sim {

struct PtyServerOptions {
    bool paceLineRate = false;   // send at 19200 baud 8N2, 572.9 us a byte
    bool paceReceive = false;    // answer no sooner than the request took to arrive at that rate
    std::string stateFile;       // where the memory is saved after each erase or write; empty: nowhere
    // A request still unfinished this long after its first byte came in is
    // forgotten: the longest one takes 1.2 s at the line rate, and a sender
    // that stopped halfway must not make the unit deaf to the next one.
    std::chrono::milliseconds unfinishedTimeout{2000};
    // Told about failures inside the serving thread (a state file that cannot
    // be written); by default they go to stderr.
    std::function<void(const std::string&)> onError;
};

class PtyServer {
public:
    explicit PtyServer(SimulatedUnit unit = SimulatedUnit(), PtyServerOptions options = {});
    ~PtyServer();
    PtyServer(const PtyServer&) = delete;
    PtyServer& operator=(const PtyServer&) = delete;

    void start();
    void stop();

    // The device file to open, e.g. /dev/pts/5; empty before start().
    const std::string& slavePath() const { return m_slavePath; }

    // The unit went away (its vanish fault): the pty is closed for good.
    bool vanished() const { return m_vanished; }

    template <class Fn>
    decltype(auto) withUnit(Fn&& fn) {
        std::lock_guard lock(m_unitMutex);
        return std::forward<Fn>(fn)(m_unit);
    }

private:
    void run();
    void handle(std::span<const std::uint8_t> bytes, std::chrono::steady_clock::time_point arrival);
    // Milliseconds poll() may wait before an unfinished request is due to be
    // forgotten; -1 when none is pending.
    int pollTimeout() const;
    void forgetStaleRequest();
    bool send(const Answer& answer, std::chrono::steady_clock::time_point arrival);
    bool writeAll(const std::uint8_t* bytes, std::size_t count);
    // Sleeps, but wakes at once when stop() is called: false then.
    bool pauseUntil(std::chrono::steady_clock::time_point when);
    bool pauseFor(std::chrono::nanoseconds span);
    void closeDescriptors();
    void report(const std::string& message);

    SimulatedUnit m_unit;
    std::mutex m_unitMutex;
    PtyServerOptions m_options;
    std::string m_slavePath;
    int m_master = -1;
    int m_slave = -1;
    int m_wakeRead = -1;
    int m_wakeWrite = -1;
    std::optional<std::chrono::steady_clock::time_point> m_unfinishedSince;   // serving thread only
    std::thread m_thread;
    std::atomic<bool> m_stopping{false};
    std::atomic<bool> m_vanished{false};
};

} // namespace nv::sim
