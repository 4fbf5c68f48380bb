#pragma once
// Who and where a record comes from: the station's name (NV820_STATION, else
// the host's name) and the operating-system user running the tool.

#include <string>

namespace nv::records {

std::string stationName();
std::string userName();

} // namespace nv::records
