/*
 * Checks typed frequency entry and display on a PllRegisterSet over a fresh UnitImage.
 * enterFrequency either accepts a text and rewrites the divider fields and their words, or refuses
 * it with an outcome and message and changes nothing. frequencyText turns the fields back into
 * nine digits, or "?". The fixture packs the default fields and unpacks them again, so fields,
 * words and loadedWords agree at the start.
 */
#include "synth/frequency.h"

#include <gtest/gtest.h>

namespace nv {
namespace {

class FrequencyEntry : public ::testing::Test {
protected:
    FrequencyEntry() {
        registers.pack();
        registers.unpack();
    }

    // Snapshot of every field by table index, so a refusal can be compared field by field.
    std::array<std::int32_t, kPllFieldCount> fields() const {
        std::array<std::int32_t, kPllFieldCount> f{};
        for (std::size_t i = 0; i < f.size(); ++i) f[i] = registers.fieldAt(i);
        return f;
    }

    UnitImage image;
    PllRegisterSet registers{image};
};

// The expected fields fit 14,850,000 / RF_R 4 = 3,712,500 per whole divider step and 3,712,500 /
// RF_FD 1485 = 2,500 per numerator step: divider 122 (RF_N 242 at prescaler 8) gives 452,925,000,
// and 630 × 2,500 = 1,575,000 more makes 454,500,000.
TEST_F(FrequencyEntry, WorkedExampleGivesItsWords) {
    const auto before = registers.words();
    const auto result = enterFrequency(registers, "454500000");
    ASSERT_EQ(result.outcome, FrequencyEntryOutcome::Accepted);
    EXPECT_EQ(registers.field(0, "RF_N"), 242);
    EXPECT_EQ(registers.field(0, "RF_FN"), 630);
    EXPECT_EQ(registers.field(1, "RF_FD"), 1485);
    EXPECT_EQ(registers.field(1, "RF_R"), 4);
    EXPECT_EQ(registers.word(0), 0x1E44ECu);
    EXPECT_EQ(registers.word(1), 0x045CD3u);
    EXPECT_EQ(registers.word(5), 0x00000Bu);
    // Only R0, R1 and R5 may change, and an accepted entry also brings loadedWords up to the new
    // words.
    for (std::size_t w : {2u, 3u, 4u, 6u, 7u}) EXPECT_EQ(registers.word(w), before[w]) << "R" << w;
    EXPECT_EQ(registers.loadedWords, registers.words());
    EXPECT_EQ(frequencyText(registers), "454500000");
}

TEST_F(FrequencyEntry, BandEdgesAndRasterStepsAreAccepted) {
    struct Case {
        const char* typed;
        std::int32_t rfN;
        std::int32_t numerator;
    };
    // Band edges and raster steps. 454502500 is one 2,500 step above the worked example, so the
    // numerator goes from 630 to 631. 135000000 is 36 whole steps plus 540 numerator steps.
    const Case cases[] = {
        {"135000000", 68, 540},
        {"175000000", 87, 205},
        {"430000000", 227, 1225},
        {"470000000", 246, 890},
        {"454502500", 242, 631},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(enterFrequency(registers, c.typed).outcome, FrequencyEntryOutcome::Accepted) << c.typed;
        EXPECT_EQ(registers.field(0, "RF_N"), c.rfN) << c.typed;
        EXPECT_EQ(registers.field(0, "RF_FN"), c.numerator) << c.typed;
        EXPECT_EQ(registers.field(5, "RF_FN"), 0) << c.typed;
        EXPECT_EQ(frequencyText(registers), c.typed);
    }
}

TEST_F(FrequencyEntry, RefusedEntriesChangeNothing) {
    struct Case {
        const char* typed;
        FrequencyEntryOutcome outcome;
        const char* message;
    };
    // 175000001 is outside the bands and also off the step, yet it reports OutsideBands, so the
    // band check comes first. "?", which frequencyText shows for unshowable fields, counts as
    // empty.
    const Case cases[] = {
        {"175002500", FrequencyEntryOutcome::OutsideBands, "Frequency Error!"},
        {"429997500", FrequencyEntryOutcome::OutsideBands, "Frequency Error!"},
        {"175000001", FrequencyEntryOutcome::OutsideBands, "Frequency Error!"},
        {"0", FrequencyEntryOutcome::OutsideBands, "Frequency Error!"},
        {"-454500000", FrequencyEntryOutcome::OutsideBands, "Frequency Error!"},
        {"454501000", FrequencyEntryOutcome::OffChannelStep, "Channel Spacing Error!"},
        {"135001250", FrequencyEntryOutcome::OffChannelStep, "Channel Spacing Error!"},
        {"45450000x", FrequencyEntryOutcome::NotANumber, "'45450000x' is not a valid integer value"},
        {"", FrequencyEntryOutcome::Empty, ""},
        {"?", FrequencyEntryOutcome::Empty, ""},
    };
    // Taken once, so every case must leave the very same state and refusals cannot pile up.
    const auto fieldsBefore = fields();
    const auto wordsBefore = registers.words();
    for (const Case& c : cases) {
        const auto result = enterFrequency(registers, c.typed);
        EXPECT_EQ(result.outcome, c.outcome) << c.typed;
        EXPECT_EQ(result.message, c.message) << c.typed;
        EXPECT_EQ(fields(), fieldsBefore) << c.typed;
        EXPECT_EQ(registers.words(), wordsBefore) << c.typed;
    }
}

TEST_F(FrequencyEntry, DividerIsEncodedWithTheCurrentPrescaler) {
    // RF_P only takes effect through setPrescalerFromRfP. The same divider 122 is then encoded as
    // RF_N 122 instead of 242.
    registers.setField(1, "RF_P", 1);
    registers.setPrescalerFromRfP();
    ASSERT_EQ(enterFrequency(registers, "454500000").outcome, FrequencyEntryOutcome::Accepted);
    EXPECT_EQ(registers.field(0, "RF_N"), 122);
    EXPECT_EQ(registers.field(1, "RF_P"), 1);
    EXPECT_EQ(registers.prescaler, 16);
    EXPECT_EQ(frequencyText(registers), "454500000");

    EXPECT_EQ(rfNFromDivider(122, 16), 122);  // B 7, C 2, A 2
    EXPECT_EQ(rfNFromDivider(122, 8), 242);   // B 15, C 0, A 2
    // Encoding and then decoding must give back every divider below 127 × 8, for both prescalers.
    for (int prescaler : {8, 16}) {
        for (int n = 0; n < 127 * 8; ++n)
            ASSERT_EQ(dividerFromRfN(rfNFromDivider(n, prescaler), prescaler), n) << prescaler;
    }
}

TEST_F(FrequencyEntry, DisplayOfFieldsFromOtherSources) {
    registers.restoreFactoryRegisters();
    EXPECT_EQ(frequencyText(registers), "461020000");

    // 14,850,000 x 6 + 2,500 x 3960
    registers.setField(0, "RF_N", 6);
    registers.setField(1, "RF_R", 1);
    registers.setField(0, "RF_FN", 3960);
    registers.setField(5, "RF_FN", 0);
    EXPECT_EQ(frequencyText(registers), "099000000");

    // 4096 × 2,500 = 10,240,000 is added.
    registers.setField(5, "RF_FN", 1);  // the R5 part weighs 4096 units
    EXPECT_EQ(frequencyText(registers), "109240000");
}

TEST_F(FrequencyEntry, FieldsWithoutAShowableFrequencyShowAQuestionMark) {
    // A zero reference divider leaves nothing to divide by.
    registers.setField(1, "RF_R", 0);
    EXPECT_EQ(frequencyText(registers), "?");

    // A divider of 2047 at the full reference leaves nine digits (and 32 bits).
    registers.setField(1, "RF_R", 1);
    registers.setField(0, "RF_N", 2047);
    EXPECT_EQ(frequencyText(registers), "?");

    // The same divider behind a larger reference divider fits again.
    registers.setField(1, "RF_R", 63);
    // The expected value shows that the step is truncated before it is multiplied: 14,850,000 / 63
    // = 235,714, and × 1031 = 243,021,134.
    registers.setField(0, "RF_FN", 0);
    registers.setField(5, "RF_FN", 0);
    EXPECT_EQ(frequencyText(registers), "243021134");  // 14,850,000 div 63 x 1031
}

} // namespace
} // namespace nv
