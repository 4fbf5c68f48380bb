/*
 * Checks the conversion between the unit's one-byte text and UTF-8: each of the 256 byte values
 * must survive a round trip, and high bytes follow the Windows-1252 page. Characters that page
 * lacks are refused, with the character and the bytes converted before it reported, and malformed
 * UTF-8 is flagged as invalid.
 */
#include "config/unit_text.h"

#include <gtest/gtest.h>

#include <string>

namespace nv {
namespace {

TEST(UnitText, EveryByteComesBackUnchanged) {
    std::string all;
    for (int b = 0; b < 256; ++b) all += static_cast<char>(b);
    const UnitTextEncoding back = unitTextFromUtf8(utf8FromUnitText(all));
    ASSERT_TRUE(back.ok());
    EXPECT_EQ(back.bytes, all);
}

TEST(UnitText, HighBytesAreTheWindowsWesternPage) {
    EXPECT_EQ(utf8FromUnitText("Price 5\x80"), "Price 5\u20AC");
    EXPECT_EQ(utf8FromUnitText("\x93OK\x94 \x99"), "\u201COK\u201D \u2122");
    EXPECT_EQ(utf8FromUnitText("caf\xE9"), "caf\u00E9");
    EXPECT_EQ(unitTextFromUtf8("Price 5\u20AC \u00C9").bytes, "Price 5\x80 \xC9");
}

TEST(UnitText, RefusesWhatThePageCannotHold) {
    struct Case {
        const char* text;
        char32_t refused;
        const char* before;
    } cases[] = {
        {"Price 5\u20AC \u03A9", 0x03A9, "Price 5\x80 "},
        {"ok \U0001F600", 0x1F600, "ok "},
        {"\u4E2D", 0x4E2D, ""},
    };
    for (const Case& c : cases) {
        // Conversion stops at the first character the page lacks, so "Price 5€ Ω" keeps "Price
        // 5\x80 " and reports U+03A9.
        const UnitTextEncoding result = unitTextFromUtf8(c.text);
        EXPECT_FALSE(result.ok()) << c.text;
        EXPECT_EQ(result.refused, c.refused) << c.text;
        EXPECT_EQ(result.bytes, c.before) << c.text;
    }
    EXPECT_EQ(describeCharacter(0x1F600), "\"\U0001F600\" (U+1F600)");
}

TEST(UnitText, BrokenUtf8IsNotTakenForText) {
    // A truncated sequence, an overlong NUL, a UTF-16 surrogate, a byte never valid in UTF-8, and
    // a cut three-byte sequence.
    for (const char* text : {"\xC3", "\xC0\x80", "\xED\xA0\x80", "a\xFF", "\xE2\x82"}) {
        EXPECT_TRUE(unitTextFromUtf8(text).invalidUtf8) << text;
    }
}

}  // namespace
}  // namespace nv
