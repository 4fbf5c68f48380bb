#pragma once
// Private profile (INI) files with the behaviour Windows gives them: sections
// and keys matched without regard to case, values trimmed, a missing file or
// key giving the caller's default, and writes that create the file, the
// section and the key as needed while leaving every other line as it was.
//
// The text functions below are the rules themselves; the two file functions
// are the platform seam (our own file handling on POSIX, the system's
// profile calls on Windows).

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace nv {

// Values are read through a buffer of this many characters, terminator
// included, so a longer value arrives cut to 259 characters.
inline constexpr std::size_t kProfileBufferSize = 260;

// The value of key in section, trimmed and cut to the buffer; nothing when the
// section or the key is missing. The first of duplicate sections or keys wins.
std::optional<std::string> findProfileValue(std::string_view text, std::string_view section,
                                            std::string_view key);

// The text with key in section set to value: an existing key line is replaced,
// a missing key is added after the section's last line, a missing section is
// added at the end. New lines use the line ending the text already uses.
std::string setProfileValue(std::string_view text, std::string_view section,
                            std::string_view key, std::string_view value);

// What a read gives when the key is missing: the default without its trailing
// blanks, cut to the buffer, as the platform call gives it.
std::string profileDefault(std::string_view defaultText);

// The value of the key, or defaultText when the file, section or key is missing.
std::string readProfileString(const std::string& path, std::string_view section,
                              std::string_view key, std::string_view defaultText);

// Writes one key; false when the file cannot be written.
bool writeProfileString(const std::string& path, std::string_view section, std::string_view key,
                        std::string_view value);

} // namespace nv
