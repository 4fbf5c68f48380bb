#pragma once
// Differences between two unit images by field name ("Key 7 capcode:
// 1234566 -> 2000042"), so that a service shop sees what changed, not which
// bytes. A byte no named field covers is still reported, by its place.
// `nv820 diff` and `verify` print them; the window lists the same rows
// (key, field, its value, the unit's or the other file's) when it compares.

#include "config/unit_image.h"

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

namespace nv {

struct FieldDifference {
    std::string field;             // the field's stable identifier, or "database[12]" for a byte
    std::string line;              // for people, as the text output prints it
    nlohmann::ordered_json from;   // for scripts
    nlohmann::ordered_json to;
    // The same difference in columns, for a table: "Key 7" (empty for what
    // belongs to no key), "capcode" or "Heartbeat" or "Database byte 12",
    // and both values as the line shows them.
    std::string key{};
    std::string name{};
    std::string fromText{};
    std::string toText{};
};

// Every difference, in the order of the named fields (keys, configuration,
// synthesizer), then the bytes no field covers.
std::vector<FieldDifference> fieldDifferences(const UnitImage& from, const UnitImage& to);

// [{"field", "text", "from", "to"}, ...] for --json.
nlohmann::ordered_json differencesJson(const std::vector<FieldDifference>& differences);

} // namespace nv
