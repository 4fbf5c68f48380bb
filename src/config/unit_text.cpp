/*
 * Converts between the unit's one-byte text and UTF-8. characterOf and byteOf pair bytes with
 * characters through the same table, so each is the other's inverse. utf8FromUnitText maps and
 * encodes every byte. unitTextFromUtf8 decodes strictly and stops at the first sequence that is
 * malformed or has no byte, keeping the bytes gathered before it. describeCharacter formats a
 * refused character for a message.
 */
#include "config/unit_text.h"

#include <array>
#include <cstdio>

namespace nv {
namespace {

// Windows-1252's bytes 0x80..0x9F; the rest of the page is Latin-1. The
// undefined bytes keep their own number (see the header).
constexpr std::array<char32_t, 32> kHighControls = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,  // 0x80
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,  // 0x88
    0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,  // 0x90
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,  // 0x98
};

char32_t characterOf(unsigned char byte) {
    // Only 0x80..0x9F go through the table; any other byte is its own code point, so 0xE9 becomes
    // U+00E9.
    return byte >= 0x80 && byte <= 0x9F ? kHighControls[byte - 0x80] : char32_t{byte};
}

std::optional<unsigned char> byteOf(char32_t character) {
    // The same split reversed: a code point in 0x80..0x9F gets a byte only if the table lists it.
    if (character < 0x80 || (character >= 0xA0 && character <= 0xFF)) return static_cast<unsigned char>(character);
    for (std::size_t i = 0; i < kHighControls.size(); ++i) {
        // Table index i stands for byte 0x80 + i, as characterOf reads it.
        if (kHighControls[i] == character) return static_cast<unsigned char>(0x80 + i);
    }
    return std::nullopt;
}

void appendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        // U+00E9 gives 0xC0|0x03 = 0xC3, then 0x80|0x29 = 0xA9.
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// The next code point of well-formed UTF-8 (no overlong forms, no surrogates),
// or nothing; `at` moves past it.
std::optional<char32_t> nextCodePoint(std::string_view text, std::size_t& at) {
    const auto lead = static_cast<unsigned char>(text[at]);
    int extra = 0;
    char32_t c = 0;
    if (lead < 0x80) {
        ++at;
        return lead;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        // 0xC0 and 0xC1 are excluded because they could only start overlong forms; leads above
        // 0xF4 would pass U+10FFFF.
        extra = 1, c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        extra = 2, c = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        extra = 3, c = lead & 0x07;
    } else {
        return std::nullopt;
    }
    // A sequence cut off by the end of the text is malformed; a three-byte form at 0 needs a size
    // of at least 3.
    if (at + static_cast<std::size_t>(extra) >= text.size()) return std::nullopt;
    for (int i = 1; i <= extra; ++i) {
        const auto next = static_cast<unsigned char>(text[at + static_cast<std::size_t>(i)]);
        if ((next & 0xC0) != 0x80) return std::nullopt;
        c = (c << 6) | (next & 0x3F);
    }
    static constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
    // Overlong forms fall below kSmallest: E0 80 80 decodes to 0, under 0x800. The other tests
    // reject values past U+10FFFF and UTF-16 surrogates.
    if (c < kSmallest[extra] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return std::nullopt;
    // at moves only on success, so on failure it still points at the bad lead byte.
    at += static_cast<std::size_t>(extra) + 1;
    return c;
}

}  // namespace

std::string utf8FromUnitText(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size());
    // Each byte gives one to three UTF-8 bytes, so the reserve is only a lower bound.
    for (const char byte : bytes) appendUtf8(out, characterOf(static_cast<unsigned char>(byte)));
    return out;
}

UnitTextEncoding unitTextFromUtf8(std::string_view utf8) {
    UnitTextEncoding result;
    result.bytes.reserve(utf8.size());
    std::size_t at = 0;
    while (at < utf8.size()) {
        const std::optional<char32_t> c = nextCodePoint(utf8, at);
        if (!c) {
            // Returns at once with the bytes that came before the bad sequence.
            result.invalidUtf8 = true;
            return result;
        }
        const std::optional<unsigned char> byte = byteOf(*c);
        if (!byte) {
            result.refused = *c;
            return result;
        }
        result.bytes += static_cast<char>(*byte);
    }
    return result;
}

std::string describeCharacter(char32_t character) {
    std::string text = "\"";
    appendUtf8(text, character);
    char code[16];
    // At least four hex digits, so U+E9 shows as U+00E9.
    std::snprintf(code, sizeof code, "\" (U+%04X)", static_cast<unsigned>(character));
    return text + code;
}

}  // namespace nv
