/*
 * Converts the tool's number texts: tryStrToInt reads blanks, a sign, an optional hexadecimal
 * prefix and digits into 32 bits, strToInt turns its refusal into ConvertError, and strToFloat
 * trims, filters characters and leaves the digits to strtod. trimmed strips any byte up to the
 * space character from both ends.
 */
#include "common/str_to_int.h"

#include <cctype>
#include <cstdlib>
#include <limits>

namespace nv {

ConvertError::ConvertError(std::string_view text)
    : std::runtime_error("'" + std::string(text) + "' is not a valid integer value") {}

namespace {

// 'a' to 'f' count in either case; the caller refuses any digit at or above the base, so they fail
// in decimal.
int digitValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

} // namespace

std::optional<std::int32_t> tryStrToInt(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ') ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    // One prefix at most, after the sign: "$1F", "x1F" and "0x1F" all give 31, while a lone "0"
    // stays decimal.
    int base = 10;
    if (i < text.size() && text[i] == '$') {
        base = 16;
        ++i;
    } else if (i < text.size() && (text[i] == 'x' || text[i] == 'X')) {
        base = 16;
        ++i;
    } else if (i + 1 < text.size() && text[i] == '0' && (text[i + 1] == 'x' || text[i + 1] == 'X')) {
        base = 16;
        i += 2;
    }
    // A sign or prefix with no digits behind it, or nothing at all, is refused.
    if (i >= text.size()) return std::nullopt;

    // Hexadecimal may fill all 32 bits ($FFFFFFFF is -1); decimal must fit the
    // signed range.
    const std::uint64_t limit = base == 16 ? 0xFFFFFFFFull
                                           : (negative ? 0x80000000ull : 0x7FFFFFFFull);
    std::uint64_t value = 0;
    for (; i < text.size(); ++i) {
        const int d = digitValue(text[i]);
        if (d < 0 || d >= base) return std::nullopt;
        value = value * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(d);
        // Checked after every digit, so value never overflows; "2147483648" fails while
        // "-2147483648" passes.
        if (value > limit) return std::nullopt;
    }
    // Hex goes through int32: "$FFFFFFFF" gives -1 and "-$FFFFFFFF" gives 1.
    const auto bits = static_cast<std::uint32_t>(value);
    const auto magnitude = static_cast<std::int64_t>(static_cast<std::int32_t>(bits));
    const std::int64_t result = base == 16 ? magnitude : static_cast<std::int64_t>(value);
    return static_cast<std::int32_t>(negative ? -result : result);
}

std::int32_t strToInt(std::string_view text) {
    if (auto v = tryStrToInt(text)) return *v;
    throw ConvertError(text);
}

double strToFloat(std::string_view text) {
    const std::string s = trimmed(text);
    if (s.empty()) throw ConvertError(text);
    for (char c : s) {
        if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '+' || c == '-' || c == '.' ||
              c == 'e' || c == 'E'))
            throw ConvertError(text);
    }
    // The filter already bars "inf" and "nan"; strtod must then use every character, so "1.2.3"
    // fails.
    char* end = nullptr;
    const double v = std::strtod(s.c_str(), &end);
    if (end != s.c_str() + s.size()) throw ConvertError(text);
    return v;
}

std::string trimmed(std::string_view text) {
    std::size_t b = 0;
    std::size_t e = text.size();
    while (b < e && static_cast<unsigned char>(text[b]) <= ' ') ++b;
    while (e > b && static_cast<unsigned char>(text[e - 1]) <= ' ') --e;
    return std::string(text.substr(b, e - b));
}

} // namespace nv
