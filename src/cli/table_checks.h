#pragma once
// A table's content checked with the rules the window applies when it opens
// a table and when a field is edited: capcodes of seven digits in 8..2097151,
// every list value one of its list's codes, message lengths that fit the
// slot. A table file can hold anything in its bytes; a unit must not be
// programmed with what no window would have let through.

#include "config/unit_image.h"

#include <string>
#include <vector>

namespace nv::cli {

// One line per bad field, naming the key (or setting) and field; empty when
// every value passes.
std::vector<std::string> tableContentProblems(const UnitImage& image);

} // namespace nv::cli
