#pragma once
// Differences between two unit images by field name ("Key 7 capcode:
// 1234566 -> 2000042"), so that a service shop sees what changed, not which
// bytes. A byte no named field covers is still reported, by its place.

#include "config/unit_image.h"

#include <string>
#include <vector>

namespace nv::cli {

std::vector<std::string> fieldDifferences(const UnitImage& from, const UnitImage& to);

} // namespace nv::cli
