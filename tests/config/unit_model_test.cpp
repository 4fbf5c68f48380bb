#include "config/unit_model.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

namespace nv {
namespace {

using Record = std::array<std::uint8_t, kUnitModel.modelRecord.size>;

// A model record naming `name` (padded with zero bytes) and holding `sum`.
Record record(const std::string& name, std::uint16_t sum, std::uint8_t pad = 0) {
    Record r{};
    r.fill(pad);
    std::copy(name.begin(), name.end(), r.begin() + model::kName);
    r[model::kSumLow] = static_cast<std::uint8_t>(sum & 0xFF);
    r[model::kSumHigh] = static_cast<std::uint8_t>(sum >> 8);
    return r;
}

TEST(UnitModel, TheVerdictOverAModelRecord) {
    const std::uint16_t sum = 0x1234;
    struct Case {
        const char* what;
        Record record;
        std::uint16_t configSum;
        ModelVerdict verdict;
        std::string name;
    };
    const Case cases[] = {
        {"ours", record("NV820Dizi", sum), sum, ModelVerdict::Ours, "NV820Dizi"},
        {"ours, blanks around the name", record(" NV820Dizi  ", sum), sum, ModelVerdict::Ours, " NV820Dizi  "},
        {"ours, control characters around the name", record("\tNV820Dizi\r", sum), sum, ModelVerdict::Ours,
         "\tNV820Dizi\r"},
        // An unprogrammed unit's record is all 0xFF, its sum bytes too: no sum is asked of it.
        {"unprogrammed", record("", 0xFFFF, 0xFF), sum, ModelVerdict::Unprogrammed, std::string(15, '\xFF')},
        {"the sum's low byte differs", record("NV820Dizi", sum), 0x1235, ModelVerdict::SumMismatch, "NV820Dizi"},
        {"the sum's high byte differs", record("NV820Dizi", sum), 0x1334, ModelVerdict::SumMismatch, "NV820Dizi"},
        // The sum is judged first: even a refused model's record must check out to be named.
        {"refused model, sum differs", record("NV800", sum), 0, ModelVerdict::SumMismatch, "NV800"},
        {"refused model", record("NV800", sum), sum, ModelVerdict::Refused, "NV800"},
        // A refused model is known by its exact name; padded, it is another model.
        {"refused model's name padded", record("NV800 ", sum), sum, ModelVerdict::OtherModel, "NV800 "},
        {"other model", record("NV830X", sum), sum, ModelVerdict::OtherModel, "NV830X"},
        {"our name as its start", record("NV820Dizi2", sum), sum, ModelVerdict::OtherModel, "NV820Dizi2"},
        {"no name", record("", sum), sum, ModelVerdict::OtherModel, ""},
        {"all 15 name bytes, no zero", record("NV820Dizi-and-t", sum), sum, ModelVerdict::OtherModel,
         "NV820Dizi-and-t"},
    };
    for (const Case& c : cases) {
        const ModelJudgement j = judgeModelRecord(c.record, c.configSum);
        EXPECT_EQ(j.verdict, c.verdict) << c.what;
        EXPECT_EQ(j.name, c.name) << c.what;
    }
}

TEST(UnitModel, KeysOneToSixteenThenF1ToF3OverThreePages) {
    struct Case {
        int key;
        const char* label;
        bool function;
        int page;
    };
    const Case cases[] = {
        {0, "1", false, 0},   {7, "8", false, 0},   {8, "9", false, 1},  {15, "16", false, 1},
        {16, "F1", true, 2},  {18, "F3", true, 2},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(keyLabel(c.key), c.label) << c.key;
        EXPECT_EQ(isFunctionKey(c.key), c.function) << c.key;
        EXPECT_EQ(keyPageOf(c.key), c.page) << c.key;
    }
}

} // namespace
} // namespace nv
