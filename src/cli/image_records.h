#pragma once
// The unit's image area as a text file of S2 records (24-bit addresses), the
// form program-image and the window's S29 Open read: a header line first
// (the loader skips the first line that holds anything), 32 data bytes a
// record, lines of all 0xFF left out (the loader starts from 0xFF), and an
// S8 end record.

#include "config/image_file.h"

#include <string>
#include <string_view>

namespace nv::cli {

std::string imageAsS2Records(const S29Image& bytes);

// Whether the first line that holds anything is a data record (S1, S2 or
// S3): the loader takes that line as the header and does not read it.
bool firstLineHoldsData(std::string_view text);

} // namespace nv::cli
