#pragma once
// The unit's image area as a text file of S2 records (24-bit addresses), the
// form program-image and the window's S29 Open read: a header line first
// (the loader skips the first line that holds anything), 32 data bytes a
// record, lines of all 0xFF left out (the loader starts from 0xFF), and an
// S8 end record.

#include "config/image_file.h"

#include <string>

namespace nv::cli {

std::string imageAsS2Records(const S29Image& bytes);

} // namespace nv::cli
