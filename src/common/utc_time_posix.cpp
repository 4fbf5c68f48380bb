/*
 * Fills a zero-initialised tm with gmtime_r's UTC breakdown of the seconds.
 */
#include "common/utc_time.h"

namespace nv {

std::tm utcCalendar(std::time_t seconds) {
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    return utc;
}

} // namespace nv
