#pragma once
// SHA-256 of bytes, as 64 lower-case hex digits: what identifies the table
// a unit was given, whichever file it came from. Nettle on POSIX systems,
// the system's own BCrypt on Windows.

#include <cstdint>
#include <span>
#include <string>

namespace nv::records {

std::string sha256Hex(std::span<const std::uint8_t> bytes);

} // namespace nv::records
