// The differences in columns, as the window's comparison lists them: the
// key apart from the field, the values as nv820 diff prints them.

#include "config/editing_rules.h"
#include "report/field_diff.h"

#include <gtest/gtest.h>

#include <ostream>

namespace nv::test {
namespace {

UnitImage startupImage() {
    UnitImage image;
    image.buildStartupImage();
    return image;
}

struct Columns {
    std::string key, name, from, to;
    bool operator==(const Columns&) const = default;
    friend void PrintTo(const Columns& c, std::ostream* out) {
        *out << "{" << c.key << " | " << c.name << " | " << c.from << " | " << c.to << "}";
    }
};

std::vector<Columns> columnsOf(const std::vector<FieldDifference>& differences) {
    std::vector<Columns> out;
    for (const FieldDifference& d : differences) {
        out.push_back({d.key, d.name, d.fromText, d.toText});
        // The columns say what the line says.
        const std::string joined = (d.key.empty() ? "" : d.key + " ") + d.name + ": " + d.fromText + " -> " + d.toText;
        EXPECT_EQ(joined, d.line);
    }
    return out;
}

TEST(FieldColumns, KeyFieldConfigurationAndUncoveredByteEachInTheirColumns) {
    const UnitImage a = startupImage();
    UnitImage b = a;
    applyCapcodeExit(b, 6, "2000042");
    applyFunctionBits(b, 17, 2);
    storeMessage(b, 17, "Hi");
    applyConfigList(b, ConfigList::Heartbeat, 2);
    // A byte past the message slots no field names.
    b.databaseImage[db::kSettingsEnd + 3] = 0x5A;

    const std::vector<Columns> columns = columnsOf(fieldDifferences(a, b));
    const std::vector<Columns> expected = {
        {"Key 7", "capcode", "1234566", "2000042"},
        {"F2", "function bits", "0 0", "1 0"},
        {"F2", "message length", "0", "2"},
        {"F2", "message", "\"\"", "\"Hi\""},
        {"", "Heartbeat", "Disable", "30 sec"},
        {"", "Database byte 1751", "0x00", "0x5A"},
    };
    EXPECT_EQ(columns, expected);
}

TEST(FieldColumns, StoredBytesBehindTheSameTextKeepTheirKey) {
    const UnitImage a = startupImage();
    UnitImage b = a;
    // After the message's end: the text reads the same, the bytes differ.
    b.databaseImage[db::slotOffset(2) + 40] = 0x41;
    const std::vector<Columns> columns = columnsOf(fieldDifferences(a, b));
    ASSERT_EQ(columns.size(), 1u);
    EXPECT_EQ(columns[0].key, "Key 3");
    EXPECT_EQ(columns[0].name, "message (stored bytes)");
}

TEST(FieldColumns, NothingForTheSameImage) {
    const UnitImage a = startupImage();
    EXPECT_TRUE(fieldDifferences(a, a).empty());
}

} // namespace
} // namespace nv::test
