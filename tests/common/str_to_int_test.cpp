/*
 * Tests text-to-number conversion: tryStrToInt takes leading spaces, a sign, decimal, and hex
 * written with 0x, 0X, $ or x, and returns empty for anything else. strToInt throws ConvertError
 * quoting the text, and strToFloat reads decimal only.
 */
#include "common/str_to_int.h"

#include <gtest/gtest.h>

namespace nv {
namespace {

TEST(StrToInt, AcceptsTheFormsUsersWrite) {
    const struct {
        const char* text;
        std::int32_t value;
    } rows[] = {
        {"8", 8},          {"  42", 42},     {"-5", -5},          {"+7", 7},
        {"0x36", 54},      {"$36", 54},      {"x1F", 31},         {"0X1f", 31},
        {"2147483647", 2147483647},          {"-2147483648", -2147483647 - 1},
        {"$FFFFFFFF", -1}, {"0000008", 8},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.text);
        ASSERT_TRUE(tryStrToInt(r.text).has_value());
        EXPECT_EQ(*tryStrToInt(r.text), r.value);
    }
}

TEST(StrToInt, RefusesWhatIsNotAWholeNumber) {
    // 2147483648 is one past the largest int32, and $100000000 needs 33 bits, so both are refused,
    // while the accepted $FFFFFFFF fits 32 bits and reads as -1.
    for (const char* text : {"", " ", "12a", "12 ", "1.5", "-", "0x", "$", "2147483648",
                             "$100000000", "--1", "a"}) {
        SCOPED_TRACE(text);
        EXPECT_FALSE(tryStrToInt(text).has_value());
    }
    try {
        strToInt("12a");
        FAIL() << "no error";
    } catch (const ConvertError& e) {
        EXPECT_STREQ(e.what(), "'12a' is not a valid integer value");
    }
}

TEST(StrToFloat, ReadsDecimalOnly) {
    EXPECT_DOUBLE_EQ(strToFloat("15400"), 15400.0);
    EXPECT_THROW(strToFloat("0x3C28"), ConvertError);
    EXPECT_THROW(strToFloat(""), ConvertError);
}

} // namespace
} // namespace nv
