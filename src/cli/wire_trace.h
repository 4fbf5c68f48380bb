#pragma once
// --trace FILE: every byte on the wire of every unit, with its time and
// direction, for support. One line per write the tool made ("TX") and per
// run of bytes that came in without a pause ("RX"):
//
//   2026-12-12T20:41:07.123456Z COM1 TX 02 81 0A 00 18 E7 ...
//   2026-12-12T20:41:07.131002Z COM1 RX 02 06 81 03
//
// The time is that of the line's first byte.

#include "link/comm_port.h"

#include <chrono>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace nv::cli {

class WireTrace {
public:
    // Throws CliError (bad input) when the file cannot be created.
    explicit WireTrace(const std::string& path);

    // A tap for one unit's port; it writes its bytes here until destroyed.
    std::unique_ptr<WireTap> tapFor(const std::string& portLabel);

    using Clock = std::chrono::system_clock;
    void writeLine(Clock::time_point when, const std::string& port, const char* direction,
                   const std::uint8_t* bytes, std::size_t count);

private:
    std::mutex m_mutex;
    std::ofstream m_file;
};

} // namespace nv::cli
