#pragma once
// The unit keeps one byte per character of its texts (messages, LED sign
// head texts, model names), in the Western European code page of the Windows
// program it was made for (Windows-1252). Every front end turns those bytes
// into Unicode and back through these two functions, so that a byte shown,
// exported or typed means the same character everywhere.
#include <optional>
#include <string>
#include <string_view>

namespace nv {

// The unit's bytes as UTF-8. Every byte has a character: the five bytes the
// code page leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) become the control
// characters of the same number, as Windows itself maps them, so that any
// byte a unit or table file holds comes back unchanged.
std::string utf8FromUnitText(std::string_view bytes);

// What encoding UTF-8 text for the unit gave: the bytes, or the first
// character the code page cannot hold (and the bytes before it).
struct UnitTextEncoding {
    std::string bytes;
    std::optional<char32_t> refused;  // set when a character has no byte
    bool invalidUtf8 = false;         // the input was not UTF-8 at all
    bool ok() const { return !refused && !invalidUtf8; }
};
UnitTextEncoding unitTextFromUtf8(std::string_view utf8);

// A refused character for a message: "€"-style text with its code point,
// e.g. "😀 (U+1F600)".
std::string describeCharacter(char32_t character);

}  // namespace nv
