/*
 * Checks PllRegisterSet against its field table and its words in the image. The table must cover
 * each bit of every 24-bit word exactly once. Unpack then pack must give back any words bit for
 * bit. Packing masks each field to its width. Words live little-endian in workingConfig from byte
 * 104. onPacked, loadedWords and the prescaler change only on the calls noted below.
 */
#include "synth/pll_register_set.h"

#include <gtest/gtest.h>

#include <random>
#include <stdexcept>

namespace nv {
namespace {

using Words = PllRegisterSet::Words;

Words wordsOf(const PllRegisterSet& registers) { return registers.words(); }

// Writes straight into the image, not through the fields, so only a later unpack brings these
// words into the fields. An empty Words zeroes them all.
void loadWords(UnitImage& image, const Words& words) {
    for (std::size_t i = 0; i < words.size(); ++i) image.setPllWord(i, words[i]);
}

TEST(PllRegisterSet, DefaultWordsUnpackToTheirFieldsAndPackBack) {
    UnitImage image;
    PllRegisterSet registers(image);
    registers.unpack();

    const std::int32_t expected[kPllFieldCount] = {
        54, 2320, 0,                                 // R0
        0, 0, 1, 2376, 3,                            // R1
        1, 15400, 5,                                 // R2
        1, 9, 200, 7,                                // R3
        0, 8, 1, 3, 0, 0, 0, 1, 1, 1, 1, 9,          // R4
        0, 0, 11,                                    // R5
        1, 11, 4, 13,                                // R6
        0, 0, 9, 1, 0, 0, 0, 15,                     // R7
    };
    for (std::size_t i = 0; i < kPllFieldCount; ++i)
        EXPECT_EQ(registers.fieldAt(i), expected[i])
            << "R" << kPllFields[i].word << "." << kPllFields[i].name;

    // With the image words zeroed, pack must rebuild the defaults from the fields alone.
    loadWords(image, {});
    registers.pack();
    const Words defaults = UnitImage::defaultPllWords;
    EXPECT_EQ(wordsOf(registers), defaults);
}

TEST(PllRegisterSet, EveryBitOfEveryWordBelongsToExactlyOneField) {
    std::uint32_t covered[kPllWordCount] = {};
    for (const PllField& row : kPllFields) {
        // A field's mask is its maximum shifted to its low bit. An overlap fails here, and a gap
        // fails in the loop below.
        const std::uint32_t bits = static_cast<std::uint32_t>(fieldMaximum(row)) << row.lowBit;
        EXPECT_EQ(covered[row.word] & bits, 0u) << "R" << row.word << "." << row.name << " overlaps";
        covered[row.word] |= bits;
    }
    for (std::size_t w = 0; w < kPllWordCount; ++w) EXPECT_EQ(covered[w], 0xFFFFFFu) << "R" << w;
}

TEST(PllRegisterSet, AnyWordsSurviveUnpackThenPack) {
    UnitImage image;
    PllRegisterSet registers(image);
    std::mt19937 random(820);
    // All zeros, all ones, each single bit set in every word, then 500 random word sets from a
    // fixed seed, so a failure repeats. No field may clamp a value it has read.
    std::vector<Words> cases = {Words{}, Words{}};
    cases[1].fill(0xFFFFFF);
    for (int bit = 0; bit < 24; ++bit) {
        Words walking{};
        walking.fill(std::uint32_t{1} << bit);
        cases.push_back(walking);
    }
    for (int n = 0; n < 500; ++n) {
        Words w{};
        for (auto& word : w) word = random() & 0xFFFFFF;
        cases.push_back(w);
    }
    for (const Words& w : cases) {
        loadWords(image, w);
        registers.unpack();
        registers.pack();
        ASSERT_EQ(wordsOf(registers), w);
    }
}

TEST(PllRegisterSet, BitsAboveTheRegisterAreDroppedByTheNextPack) {
    UnitImage image;
    PllRegisterSet registers(image);
    // Bits above 24 stay in loadedWords, but the next pack keeps only the low 24 of them.
    image.setPllWord(0, 0xFF06D220);
    registers.unpack();
    EXPECT_EQ(registers.loadedWords[0], 0xFF06D220u);
    registers.pack();
    EXPECT_EQ(registers.word(0), 0x06D220u);
}

TEST(PllRegisterSet, FactoryColumnPacksToTheFactoryWords) {
    UnitImage image;
    PllRegisterSet registers(image);
    registers.restoreFactoryRegisters();
    EXPECT_EQ(wordsOf(registers),
              (Words{0x06E218, 0x019483, 0x83C285, 0xF90C87, 0x05C719, 0x00000B, 0x6C004D, 0x00098F}));
}

TEST(PllRegisterSet, WordsAreTheConfigurationBytesLittleEndianR0First) {
    UnitImage image;
    PllRegisterSet registers(image);
    registers.restoreFactoryRegisters();
    // R0 starts at byte 104, four bytes per word, low byte first: 0x06E218 is 18 E2 06 00. R7, at
    // 104 + 28, holds 0x00098F.
    const Byte* r0 = image.workingConfig.data() + 104;
    EXPECT_EQ(r0[0], 0x18);
    EXPECT_EQ(r0[1], 0xE2);
    EXPECT_EQ(r0[2], 0x06);
    EXPECT_EQ(r0[3], 0x00);
    const Byte* r7 = image.workingConfig.data() + 104 + 28;
    EXPECT_EQ(r7[0], 0x8F);
    EXPECT_EQ(r7[1], 0x09);

    // word() reads the image each time, so a byte written there shows at once.
    image.workingConfig[104 + 4 * 3] = 0x55;  // whatever loads the block replaces the words
    EXPECT_EQ(registers.word(3) & 0xFF, 0x55u);
}

TEST(PllRegisterSet, AFieldTooWideForItsBitsStaysInsideThem) {
    UnitImage image;
    PllRegisterSet registers(image);
    registers.setField(5, "RF_FN", 0);
    // RF_FD 1029 keeps only 5, at bit 14. R7_C 0x1F must likewise lose its fifth bit.
    registers.setField(5, "RF_FD", 1024 + 5);
    registers.setField(5, "R5_C", 11);
    registers.setField(7, "R7_C", 0x1F);
    registers.pack();
    EXPECT_EQ(registers.word(5), (5u << 14) | 11u);
    EXPECT_EQ(registers.word(7) & 0xFFFFu, 0x098Fu) << "the control nibble must not carry into RF_CPT";
}

TEST(PllRegisterSet, PackLeavesLoadedWordsAndRunsTheHook) {
    UnitImage image;
    PllRegisterSet registers(image);
    registers.unpack();
    const Words before = registers.loadedWords;
    int packs = 0;
    // Counts packs. restoreFactoryRegisters packs too, while loadedWords changes only on unpack.
    registers.onPacked = [&] { ++packs; };

    registers.setField(7, "DIV4", 1);
    registers.pack();
    EXPECT_EQ(packs, 1);
    EXPECT_EQ(registers.loadedWords, before);
    EXPECT_NE(registers.word(7), before[7]);

    registers.restoreFactoryRegisters();
    EXPECT_EQ(packs, 2);
    EXPECT_EQ(registers.loadedWords, before);

    registers.unpack();
    EXPECT_EQ(registers.loadedWords, wordsOf(registers));
}

TEST(PllRegisterSet, SameNameInTwoWordsIsTwoFields) {
    UnitImage image;
    PllRegisterSet registers(image);
    // Fields are found by word and name together. A name that is not in that word, or is written
    // in another case, throws invalid_argument.
    registers.setField(4, "Fixed1", 3);
    registers.setField(7, "Fixed1", 700);
    EXPECT_EQ(registers.field(4, "Fixed1"), 3);
    EXPECT_EQ(registers.field(7, "Fixed1"), 700);
    EXPECT_THROW(registers.field(3, "Fixed1"), std::invalid_argument);
    EXPECT_THROW(registers.setField(0, "rf_n", 1), std::invalid_argument);
}

TEST(PllRegisterSet, PrescalerFollowsRfP) {
    UnitImage image;
    PllRegisterSet registers(image);
    EXPECT_EQ(registers.prescaler, 8);
    registers.setField(1, "RF_P", 1);
    registers.unpack();  // unpack alone leaves the prescaler
    EXPECT_EQ(registers.prescaler, 8);
    // Set again because the unpack above reloaded every field from the image words, which setField
    // does not touch.
    registers.setField(1, "RF_P", 1);
    registers.setPrescalerFromRfP();
    // Only setPrescalerFromRfP moves the prescaler: RF_P 1 gives 16 and 0 gives 8.
    EXPECT_EQ(registers.prescaler, 16);
    registers.setField(1, "RF_P", 0);
    registers.setPrescalerFromRfP();
    EXPECT_EQ(registers.prescaler, 8);
}

} // namespace
} // namespace nv
