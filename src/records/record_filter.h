#pragma once
// Which records a question asks for; every field left empty matches all.
// The stores turn it into one parameterised query that their indexes serve
// (time, station, capcode, table SHA-256).

#include <chrono>
#include <cstddef>
#include <string>

namespace nv::records {

struct RecordFilter {
    std::string since;     // UTC text, inclusive
    std::string until;     // UTC text, exclusive
    std::string station;
    std::string port;
    std::string capcode;   // seven digits, as the unit holds it
    std::string result;
    std::string tableSha;  // a whole SHA-256 or its start (at least 6 hex digits)
    std::size_t limit = 0; // the newest this many; 0 for all
};

// A time as the records give it ("2026-12-13T17:50:02Z") from what a user
// types: "2026-12-13", "2026-12-13T17:50", "2026-12-13 17:50:02", with or
// without Z (always UTC), "today", "yesterday", or an age: "90m", "24h",
// "7d". Throws std::invalid_argument naming what is accepted.
std::string utcBound(const std::string& text, std::chrono::system_clock::time_point now);

// "2000007", "2 000 007" or "8" as the seven digits the unit holds; throws
// std::invalid_argument for anything but 1 to 7 digits.
std::string capcodeKey(const std::string& text);

// Lower-case hex of at least 6 digits; throws std::invalid_argument.
std::string tableShaKey(const std::string& text);

// The UTC text of a moment, to the second.
std::string utcText(std::chrono::system_clock::time_point when);

} // namespace nv::records
