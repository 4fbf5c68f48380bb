#pragma once
// --trace FILE: every byte on the wire of every unit, with its time and
// direction, for support. One line per write the tool made ("TX") and per
// run of bytes that came in without a pause ("RX"):
//
//   2026-12-12T20:41:07.123456Z COM1 TX 02 81 0A 00 18 E7 ...
//   2026-12-12T20:41:07.131002Z COM1 RX 02 06 81 03
//
// The time is that of the line's first byte. The file is appended to, never
// truncated: it starts with a line naming the tool's version, the command
// line and the time, records each port's open and close, and ends with the
// outcome.

#include "cli/append_file.h"
#include "link/comm_port.h"

#include <atomic>
#include <chrono>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace nv::cli {

class WireTrace {
public:
    // Throws CliError (bad input) when the file cannot be used (see append_file.h).
    explicit WireTrace(const std::string& path);

    // A line of words, with the time: the start, opens and closes, the outcome.
    void note(const std::string& port, const std::string& text);

    // A tap for one unit's port; it writes its bytes here until destroyed.
    std::unique_ptr<WireTap> tapFor(const std::string& portLabel);

    using Clock = std::chrono::system_clock;
    void writeLine(Clock::time_point when, const std::string& port, const char* direction,
                   const std::uint8_t* bytes, std::size_t count);

    // Whether a line could not be written (a full disk): the trace is not whole.
    bool incomplete() const { return m_incomplete; }

private:
    void append(const std::string& line);

    std::mutex m_mutex;
    std::atomic<bool> m_incomplete = false;
    std::unique_ptr<AppendFile> m_file;
};

} // namespace nv::cli
