#pragma once
// A moment as the calendar in UTC. The C library's thread-safe call has a
// different name on each platform (gmtime_r, gmtime_s): one file each.

#include <ctime>

namespace nv {

std::tm utcCalendar(std::time_t seconds);

} // namespace nv
