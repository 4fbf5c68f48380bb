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
// The unit stores one byte per character; the sheet is UTF-8, and a message
// byte from 0x80 up is the character of that code (Latin-1), both ways.

#include "config/unit_image.h"

#include <string>
#include <string_view>

namespace nv::cli {

inline constexpr const char* kKeyCsvHeader = "index,key,capcode,type,function_bits,canned,baud,message";

// Stored bytes as UTF-8: one character per byte, a byte from 0x80 up being
// the character of that code, so the result is always valid UTF-8.
std::string latin1ToUtf8(const std::string& bytes);

std::string exportKeysCsv(const UnitImage& image);

// Applies the sheet to image; throws CliError (bad input) naming the line
// and leaves image as it was.
void importKeysCsv(std::string_view text, UnitImage& image);

} // namespace nv::cli
