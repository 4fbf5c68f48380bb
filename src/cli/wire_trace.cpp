/*
 * Records every byte crossing a unit's port as timestamped hex lines in an append-only file. Each
 * port gets a TraceTap: a sent buffer becomes one TX line at once, while received bytes gather
 * into a run that a gap over kRunGap or the next send ends, written as one RX line stamped with
 * the run's first byte. All lines go through append, which serializes sessions on several threads
 * under one mutex and marks the trace incomplete when a write fails.
 */
#include "cli/wire_trace.h"

#include "cli/exit_code.h"
#include "common/utc_time.h"

#include <cstdio>
#include <ctime>

namespace nv::cli {

namespace {

// Bytes that follow each other closer than this are one run. At 19200 baud a
// byte takes 0.57 ms; a pause of a few bytes' time ends a unit's answer.
constexpr auto kRunGap = std::chrono::milliseconds(3);

// Splits microseconds since the epoch into whole seconds for the calendar and a six-digit
// remainder, e.g. 1500000 µs gives second 1 and ".500000".
std::string timeText(WireTrace::Clock::time_point when) {
    const auto micros = std::chrono::duration_cast<std::chrono::microseconds>(when.time_since_epoch()).count();
    const std::time_t seconds = static_cast<std::time_t>(micros / 1000000);
    const std::tm utc = utcCalendar(seconds);
    char text[48];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d:%02d.%06lldZ", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<long long>(micros % 1000000));
    return text;
}

class TraceTap : public WireTap {
public:
    TraceTap(WireTrace& trace, std::string port) : m_trace(trace), m_port(std::move(port)) {}
    // Writes a run still pending, so the unit's last answer is not lost when the tap goes.
    ~TraceTap() override { flushReceived(); }
    TraceTap(const TraceTap&) = delete;
    TraceTap& operator=(const TraceTap&) = delete;

    void sent(const std::uint8_t* bytes, std::size_t count) override {
        // The pending RX run goes out first, keeping lines in wire order: an answer that arrived
        // before this send is written before it.
        flushReceived();
        m_trace.writeLine(WireTrace::Clock::now(), m_port, "TX", bytes, count);
    }

    void received(std::uint8_t byte) override {
        const auto now = WireTrace::Clock::now();
        // The gap counts from the last byte, not the first: 100 bytes 0.57 ms apart stay one line
        // across 57 ms.
        if (!m_received.empty() && now - m_lastReceived > kRunGap) flushReceived();
        if (m_received.empty()) m_firstReceived = now;
        m_received.push_back(byte);
        m_lastReceived = now;
    }

private:
    void flushReceived() {
        if (m_received.empty()) return;
        m_trace.writeLine(m_firstReceived, m_port, "RX", m_received.data(), m_received.size());
        m_received.clear();
    }

    WireTrace& m_trace;
    std::string m_port;
    std::vector<std::uint8_t> m_received;
    WireTrace::Clock::time_point m_firstReceived{};
    WireTrace::Clock::time_point m_lastReceived{};
};

} // namespace

WireTrace::WireTrace(const std::string& path) : m_file(openAppendFile(path)) {}

void WireTrace::note(const std::string& port, const std::string& text) {
    append(timeText(Clock::now()) + " " + (port.empty() ? "-" : port) + " -- " + text + "\n");
}

void WireTrace::append(const std::string& line) {
    std::lock_guard lock(m_mutex);
    // A failed line only sets the flag; later lines are still tried.
    if (!m_file->append(line)) m_incomplete = true;
}

std::unique_ptr<WireTap> WireTrace::tapFor(const std::string& portLabel) {
    return std::make_unique<TraceTap>(*this, portLabel);
}

void WireTrace::writeLine(Clock::time_point when, const std::string& port, const char* direction,
                          const std::uint8_t* bytes, std::size_t count) {
    std::string line = timeText(when) + " " + port + " " + direction;
    // Three characters (" XX") per byte plus the newline.
    line.reserve(line.size() + 3 * count + 1);
    for (std::size_t i = 0; i < count; ++i) {
        char hex[4];
        std::snprintf(hex, sizeof hex, " %02X", bytes[i]);
        line += hex;
    }
    line += '\n';
    append(line);
}

} // namespace nv::cli
