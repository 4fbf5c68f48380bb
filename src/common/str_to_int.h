#pragma once
// Whole-number conversion with the rules users of the tool already know from
// the settings file and the edit fields: leading blanks, an optional sign, and
// hexadecimal after "$", "x" or "0x". Anything else (trailing characters,
// blanks included, or a value outside 32 bits) is not a number.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace nv {

// Raised where a text that must be a number is not one; the message is the one
// the user sees: "'12a' is not a valid integer value".
class ConvertError : public std::runtime_error {
public:
    explicit ConvertError(std::string_view text);
};

std::optional<std::int32_t> tryStrToInt(std::string_view text);

// Throws ConvertError when the text is not a number.
std::int32_t strToInt(std::string_view text);

// Floating-point conversion used where a value is read a second time as a
// real number (decimal only, no hexadecimal); throws ConvertError likewise.
double strToFloat(std::string_view text);

// Leading and trailing blanks and control characters removed.
std::string trimmed(std::string_view text);

} // namespace nv
