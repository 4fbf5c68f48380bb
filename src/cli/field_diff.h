#pragma once
// Differences between two unit images by field name ("Key 7 capcode:
// 1234566 -> 2000042"), so that a service shop sees what changed, not which
// bytes. A byte no named field covers is still reported, by its place.

#include "config/unit_image.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace nv::cli {

struct FieldDifference {
    std::string field;             // the field's stable identifier, or "database[12]" for a byte
    std::string line;              // for people, as the text output prints it
    nlohmann::ordered_json from;   // for scripts
    nlohmann::ordered_json to;
};

std::vector<FieldDifference> fieldDifferences(const UnitImage& from, const UnitImage& to);

// [{"field", "text", "from", "to"}, ...] for --json.
nlohmann::ordered_json differencesJson(const std::vector<FieldDifference>& differences);

} // namespace nv::cli
