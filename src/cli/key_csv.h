#pragma once
// The nineteen keys as a CSV sheet, one row per key:
//
//   index,key,capcode,type,function_bits,canned,baud,message
//   1,Key 1,1234560,Alpha,0,0,1200,
//
// Import applies the window's editing rules to every cell (the capcode
// check, the type and canned rules that clear a message, the Numeric
// message filter, the 80-byte slot, one baud rate for all keys) and refuses
// the whole sheet at its first bad row, naming the line and the reason.
//
// The unit stores one byte per character, in Windows-1252; the sheet is
// UTF-8, and a character that code page cannot hold is refused by name.

#include "config/unit_image.h"

#include <string>
#include <string_view>

namespace nv::cli {

inline constexpr const char* kKeyCsvHeader = "index,key,capcode,type,function_bits,canned,baud,message";

std::string exportKeysCsv(const UnitImage& image);

// Applies the sheet to image; throws CliError (bad input) naming the line
// and leaves image as it was.
void importKeysCsv(std::string_view text, UnitImage& image);

} // namespace nv::cli
