#pragma once
// One self-contained HTML page about a set of records, for a production
// manager's browser: units per hour (per day over long spans) per station as
// an inline SVG chart, results by kind, the slowest and the failing units,
// and the table files used. No scripts, no style sheets or fonts from
// anywhere: the page is the one file.

#include "records/unit_record.h"

#include <string>
#include <vector>

namespace nv::records {

// title says what was asked for (the filters), made safe here.
std::string reportHtml(const std::vector<UnitRecord>& records, const std::string& title,
                       const std::string& generatedAt);

} // namespace nv::records
