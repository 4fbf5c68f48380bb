#include "records/station_identity.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace nv::records {

std::string stationName() {
    if (const char* set = std::getenv("NV820_STATION"); set != nullptr && *set != '\0') return set;
    char host[256] = {};
    if (::gethostname(host, sizeof host - 1) != 0) return "unknown";
    return host;
}

std::string userName() {
    // The password database's name for the user the tool runs as, not $USER,
    // which su and sudo may leave as another's.
    if (const passwd* p = ::getpwuid(::geteuid()); p != nullptr && p->pw_name != nullptr) return p->pw_name;
    return std::to_string(::geteuid());
}

} // namespace nv::records
