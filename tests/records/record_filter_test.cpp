// What users type for times, capcodes and tables, as the stores compare it.

#include "records/record_filter.h"

#include <gtest/gtest.h>

#include <stdexcept>

namespace nv::test {
namespace {

using namespace std::chrono;

// Relative forms count back from the now passed in, so the test fixes now instead of reading the
// clock.
TEST(RecordFilter, TimesInEveryFormAUserTypes) {
    // 2026-12-13T17:50:02Z
    const system_clock::time_point now{seconds(1797184202)};
    // Guards the fixed seconds value, so the expected bounds below rest on a checked now.
    ASSERT_EQ(records::utcText(now), "2026-12-13T17:50:02Z");
    const struct {
        const char* typed;
        const char* bound;
    } cases[] = {
        {"2026-12-13", "2026-12-13T00:00:00Z"},
        {"2026-12-13T08:05", "2026-12-13T08:05:00Z"},
        {"2026-12-13 08:05:09", "2026-12-13T08:05:09Z"},
        {"2026-12-13T08:05:09Z", "2026-12-13T08:05:09Z"},
        {"2024-02-29", "2024-02-29T00:00:00Z"},
        {"today", "2026-12-13T00:00:00Z"},
        {"yesterday", "2026-12-12T00:00:00Z"},
        {"90m", "2026-12-13T16:20:02Z"},
        {"24h", "2026-12-12T17:50:02Z"},
        {"7d", "2026-12-06T17:50:02Z"},
    };
    // "90m" is now minus 5400 seconds: 17:50:02 becomes 16:20:02 the same day; "today" and
    // "yesterday" give midnights.
    for (const auto& c : cases) EXPECT_EQ(records::utcBound(c.typed, now), c.bound) << c.typed;
    // Rejected: empty, month 13, a day the month lacks, February 29 of a non-leap year, hour 24,
    // day-first order, an unknown unit, a word.
    for (const char* wrong : {"", "2026-13-01", "2026-02-30", "2025-02-29", "2026-12-13T24:00", "13.12.2026", "1w", "soon"})
        EXPECT_THROW(records::utcBound(wrong, now), std::invalid_argument) << wrong;
}

TEST(RecordFilter, CapcodesAndTablesAsTheStoresKeepThem) {
    EXPECT_EQ(records::capcodeKey("2000007"), "2000007");
    EXPECT_EQ(records::capcodeKey("8"), "0000008");
    EXPECT_EQ(records::capcodeKey("2 000 007"), "2000007");
    for (const char* wrong : {"", "20000071", "12a", "-8"})
        EXPECT_THROW(records::capcodeKey(wrong), std::invalid_argument) << wrong;
    EXPECT_EQ(records::tableShaKey("ABCDEF12"), "abcdef12");
    for (const char* wrong : {"abcde", "xyzxyzxyz", ""}) EXPECT_THROW(records::tableShaKey(wrong), std::invalid_argument);
}

} // namespace
} // namespace nv::test
