/*
 * Station and user names from the Windows environment: NV820_STATION, else COMPUTERNAME, and
 * USERNAME, each falling back to "unknown" when unset or empty.
 */
#include "records/station_identity.h"

#include <cstdlib>

namespace nv::records {

namespace {
std::string variable(const char* name, const char* fallback) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : fallback;
}
} // namespace

std::string stationName() {
    const std::string set = variable("NV820_STATION", "");
    return set.empty() ? variable("COMPUTERNAME", "unknown") : set;
}

std::string userName() { return variable("USERNAME", "unknown"); }

} // namespace nv::records
