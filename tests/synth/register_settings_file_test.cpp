/*
 * Tests loading and saving the PLL register settings file through a PllRegisterSet bound to a
 * UnitImage. Loads go through RecordingUiHooks so that each refusal message box can be inspected.
 * Cases check the defaults when no file exists, per-key refusal with exact message text, ranges
 * and number forms, that each saved value is read back the same, the key order of a new file, that
 * unknown lines are kept, and that a typed frequency survives a save and reload. Tests that
 * compare words call pack first, and the round-trip test calls unpack after setting image words.
 */
#include "synth/register_settings_file.h"

#include "support/recording_ui_hooks.h"
#include "synth/frequency.h"
#include "synth/private_profile.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace nv {
namespace {

// One expected field after a load: the register word index, the field name as passed to
// PllRegisterSet::field, and its value.
struct FieldValue {
    int word;
    const char* name;
    std::int32_t value;
};

// image is declared before registers, so it is built before registers binds to it in its
// initializer.
class RegisterSettingsFile : public ::testing::Test {
protected:
    std::string path() const { return registerSettingsPath(folder.str()); }

    test::ScratchFolder folder;
    test::RecordingUiHooks hooks;
    UnitImage image;
    PllRegisterSet registers{image};
};

TEST_F(RegisterSettingsFile, LivesInTheStartFolder) {
    EXPECT_EQ(registerSettingsPath("/home/op"), "/home/op/NV8202485E.ini");
}

// With no file, the load reports success, shows no message box, and leaves the built-in values,
// which the packed words and the frequency text pin.
TEST_F(RegisterSettingsFile, NoFileGivesTheDefaultsWithoutAWord) {
    EXPECT_TRUE(loadRegisterSettings(registers, path(), hooks));
    EXPECT_TRUE(hooks.boxes.empty());
    registers.pack();
    EXPECT_EQ(registers.words(), (PllRegisterSet::Words{0x06C2D0, 0x014A43, 0x83C285, 0x130C87,
                                                        0x21C799, 0x00000B, 0x6C004D, 0x00098F}));
    EXPECT_EQ(frequencyText(registers), "446400000");
}

// A refused value costs its own key only: its message, the key keeps what it
// held, and every later key is still read.
TEST_F(RegisterSettingsFile, EachBadValueIsRefusedAlone) {
    // Each case writes its text to the file, loads into a fresh set, and checks the single message
    // box expected, or none, plus the listed fields.
    struct Case {
        const char* name;
        std::string text;
        const char* message;  // nullptr: read to the end without a message
        std::vector<FieldValue> fields;
    };
    // A refused key keeps what the fresh set held: RF_N stays 54 and ACCESS stays 1. An empty or
    // blank value gives "Get <key> Failed!\nDefault=<held value>". The number forms 0x36 and $64
    // are read as 54 and 100. IF_N in 0x form is refused with the floating-point message. Keys
    // ending in _C and keys starting with Fixed are ignored, so R4_C stays 9 even though the file
    // says 3.
    const std::vector<Case> cases = {
        {"empty value keeps the field, not its default, and later keys are read",
         "[Reg 0]\nRF_N=\nRF_FN=100\n[Reg 1]\nRF_R=9\n", "Get RF_N Failed!\nDefault=54",
         {{0, "RF_N", 54}, {0, "RF_FN", 100}, {1, "RF_R", 9}, {6, "RF_TOC", 4}}},
        {"blank value is empty too", "[Reg 1]\nRF_P=   \n[Reg 0]\nRF_FN=5\n", "Get RF_P Failed!\nDefault=0",
         {{1, "RF_P", 0}, {0, "RF_FN", 5}}},
        {"bit out of range", "[Reg 1]\nRF_P=2\nRF_R=7\n", "This bit is set to 0 or 1 !",
         {{1, "RF_P", 0}, {1, "RF_R", 7}}},
        {"letters", "[Reg 0]\nRF_N=abc\nRF_FN=100\n", "'abc' is not a valid integer value",
         {{0, "RF_N", 54}, {0, "RF_FN", 100}}},
        {"number too large for 32 bits", "[Reg 0]\nRF_N=99999999999\nRF_FN=7\n",
         "'99999999999' is not a valid integer value", {{0, "RF_N", 54}, {0, "RF_FN", 7}}},
        {"hexadecimal", "[Reg 0]\nRF_N=0x36\nRF_FN=$64\n", nullptr, {{0, "RF_N", 54}, {0, "RF_FN", 100}}},
        {"other case and blanks around the equals sign", "[reg 0]\n  rf_n = 100 \n[REG 1]\nrf_r=7\n",
         nullptr, {{0, "RF_N", 100}, {1, "RF_R", 7}}},
        {"RF_N takes all eleven bits", "[Reg 0]\nRF_N=0\n[Reg 3]\nACCESS=0\n", nullptr,
         {{0, "RF_N", 0}, {3, "ACCESS", 0}}},
        {"RF_N 2047", "[Reg 0]\nRF_N=2047\n", nullptr, {{0, "RF_N", 2047}}},
        {"RF_N 2048", "[Reg 0]\nRF_N=2048\n", " 0 < RF_N < 2048 !", {{0, "RF_N", 54}}},
        {"negative", "[Reg 0]\nRF_N=-1\n", " 0 < RF_N < 2048 !", {{0, "RF_N", 54}}},
        {"ACCESS 16", "[Reg 3]\nACCESS=16\nIF_R=3000\n", " 0 < ACCESS < 16!",
         {{3, "ACCESS", 1}, {3, "IF_R", 3000}}},
        {"RF_R 0 and IF_R 0 are words a unit can hold", "[Reg 1]\nRF_R=0\n[Reg 3]\nIF_R=0\n", nullptr,
         {{1, "RF_R", 0}, {3, "IF_R", 0}}},
        {"RF_R 64", "[Reg 1]\nRF_R=64\n", " 0 < RF_R < 64 !", {{1, "RF_R", 1}}},
        {"RF_FD of R1", "[Reg 1]\nRF_FD=4096\n", " 0 < RF_FD < 4096 !", {{1, "RF_FD", 2376}}},
        {"IF_N takes all nineteen bits", "[Reg 4]\nIF_P=0\n[Reg 2]\nIF_N=524287\n", nullptr,
         {{4, "IF_P", 0}, {2, "IF_N", 524287}}},
        {"IF_N 524288", "[Reg 2]\nIF_N=524288\n", " 0 < IF_N < 524288 !", {{2, "IF_N", 15400}}},
        {"hexadecimal IF_N fails its second reading", "[Reg 2]\nIF_N=0x3C28\n[Reg 3]\nRF_CPG=5\n",
         "'0x3C28' is not a valid floating point value", {{2, "IF_N", 15400}, {3, "RF_CPG", 5}}},
        {"R5 halves hold ten bits", "[Reg 5]\nRF_FD=1024\nRF_FN=1023\n", "0 < RF_FD < 1024 ",
         {{5, "RF_FD", 0}, {5, "RF_FN", 1023}}},
        {"RF_TOC", "[Reg 6]\nRF_TOC=16384\n", "0 < RF_TOC < 16384 ", {{6, "RF_TOC", 4}}},
        {"last key", "[Reg 7]\nRF_CPT=-1\n[Reg 3]\nRF_CPG=5\n", "This bit is set to 0 or 1 !",
         {{3, "RF_CPG", 5}, {7, "RF_CPT", 0}}},
        {"control bits and fixed bits are never read",
         "[Reg 4]\nR4_C=3\nFixed1=2\n[Reg 7]\nFixed2=1\nR7_C=0\n", nullptr,
         {{4, "R4_C", 9}, {4, "Fixed1", 8}, {7, "Fixed2", 9}, {7, "R7_C", 15}}},
    };
    // A new image and register set for each case keep one case's values from leaking into the
    // next.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UnitImage freshImage;
        PllRegisterSet fresh(freshImage);
        test::RecordingUiHooks seen;
        test::writeText(path(), c.text);

        // The load returns true only when no message was shown.
        EXPECT_EQ(loadRegisterSettings(fresh, path(), seen), c.message == nullptr);
        if (c.message) {
            ASSERT_EQ(seen.boxes.size(), 1u);
            EXPECT_EQ(seen.boxes[0].text, c.message);
            // Every refusal box uses the same caption, no icon and an OK button alone.
            EXPECT_EQ(seen.boxes[0].caption, "NV820 Zeda");
            EXPECT_EQ(seen.boxes[0].icon, BoxIcon::None);
            EXPECT_EQ(seen.boxes[0].buttons, BoxButtons::Ok);
        } else {
            EXPECT_TRUE(seen.boxes.empty());
        }
        for (const FieldValue& f : c.fields) EXPECT_EQ(fresh.field(f.word, f.name), f.value) << f.name;
    }
}

// Three bad values give three boxes in file order; the valid RF_RST=1 after them is still applied.
TEST_F(RegisterSettingsFile, EveryBadValueIsToldInTurn) {
    test::writeText(path(), "[Reg 1]\nRF_P=5\n[Reg 3]\nACCESS=\nRF_CPG=99\n[Reg 7]\nRF_RST=1\n");
    EXPECT_FALSE(loadRegisterSettings(registers, path(), hooks));
    EXPECT_EQ(hooks.messageTexts(), (std::vector<std::string>{"This bit is set to 0 or 1 !",
                                                              "Get ACCESS Failed!\nDefault=1", " 0 < RF_CPG < 16!"}));
    EXPECT_EQ(registers.field(7, "RF_RST"), 1);
}

// Whatever the fields hold (from the System page, a unit's words or a table
// file's) is written at close and must come back at the next start: a refusal
// would cost the user that key, and the next close would write it over.
TEST_F(RegisterSettingsFile, EverythingTheToolWritesIsReadBack) {
    // Keys ending in _C and keys starting with Fixed are written but skipped on load, so their
    // values are left out of the comparison.
    const auto neverRead = [](const PllField& f) { return f.name.ends_with("_C") || f.name.starts_with("Fixed"); };
    // The all-zero and all-ones 24-bit word sets test the edges; 50 seeded random sets follow.
    std::mt19937 random(11);
    std::vector<PllRegisterSet::Words> wordSets = {PllRegisterSet::Words{},
                                                   PllRegisterSet::Words{0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF,
                                                                         0xFFFFFF, 0xFFFFFF, 0xFFFFFF, 0xFFFFFF}};
    for (int n = 0; n < 50; ++n) {
        PllRegisterSet::Words words{};
        for (auto& w : words) w = random() & 0xFFFFFF;
        wordSets.push_back(words);
    }
    for (const PllRegisterSet::Words& words : wordSets) {
        // The words go into the image and unpack spreads them into fields, the state a save writes
        // from.
        for (std::size_t i = 0; i < kPllWordCount; ++i) image.setPllWord(i, words[i]);
        registers.unpack();
        saveRegisterSettings(registers, path());

        UnitImage nextImage;
        PllRegisterSet nextRun(nextImage);
        test::RecordingUiHooks seen;
        // Each reload must show no box and succeed; a refusal here means the save wrote a value
        // the load rejects.
        ASSERT_TRUE(loadRegisterSettings(nextRun, path(), seen)) << ::testing::PrintToString(words);
        ASSERT_TRUE(seen.boxes.empty());
        for (std::size_t i = 0; i < kPllFields.size(); ++i) {
            if (neverRead(kPllFields[i])) continue;
            ASSERT_EQ(nextRun.fieldAt(i), registers.fieldAt(i)) << kPllFields[i].name;
        }
    }
}

// RF_P=1 read from the file must set the prescaler to 16 during the load, before any pack, so the
// frequency uses it.
TEST_F(RegisterSettingsFile, PrescalerFollowsTheRfPJustRead) {
    test::writeText(path(), "[Reg 1]\nRF_P=1\nRF_R=4\n[Reg 0]\nRF_N=122\nRF_FN=0\n");
    ASSERT_TRUE(loadRegisterSettings(registers, path(), hooks));
    EXPECT_EQ(registers.prescaler, 16);
    EXPECT_EQ(frequencyText(registers), "452925000");  // 3,712,500 x 122
}

// Saving the defaults writes sections Reg 0 to Reg 7 in turn, including the _C and Fixed keys, in
// the field order shown, with "\n" line ends.
TEST_F(RegisterSettingsFile, NewFileHoldsEveryFieldInItsOrder) {
    ASSERT_TRUE(loadRegisterSettings(registers, path(), hooks));
    saveRegisterSettings(registers, path());
    EXPECT_EQ(test::readText(path()),
              "[Reg 0]\nRF_N=54\nRF_FN=360\nR0_C=0\n"
              "[Reg 1]\nRF_FD=1188\nRF_P=0\nRF_PD=0\nRF_R=1\nR1_C=3\n"
              "[Reg 2]\nIF_N=15400\nIF_PD=1\nR2_C=5\n"
              "[Reg 3]\nACCESS=1\nIF_R=200\nRF_CPG=3\nR3_C=7\n"
              "[Reg 4]\nATPU=0\nDITH=1\nFixed1=8\nFixed2=0\nFM=3\nIF_CPP=1\nIF_P=1\nMUX=9\n"
              "OSC_2X=0\nOSC_OUT=0\nRF_CPP=1\nR4_C=9\n"
              "[Reg 5]\nRF_FD=0\nRF_FN=0\nR5_C=11\n"
              "[Reg 6]\nCSR=1\nRF_CPF=11\nRF_TOC=4\nR6_C=13\n"
              "[Reg 7]\nDIV4=0\nFixed1=0\nFixed2=9\nIF_CPT=0\nIF_RST=1\nRF_CPT=0\nRF_RST=0\nR7_C=15\n");
}

// The existing key keeps the file's lowercase spelling but loses its blanks. New Reg 0 keys go
// after the section's last key line and before the blank line. New sections follow [Calibration].
TEST_F(RegisterSettingsFile, SavingKeepsWhatTheToolDoesNotKnow) {
    test::writeText(path(),
                    "; bench unit 3\n[Reg 0]\nrf_n = 60\nNote=tuned by hand\n\n[Calibration]\nOffset=12\n");
    ASSERT_TRUE(loadRegisterSettings(registers, path(), hooks));
    saveRegisterSettings(registers, path());
    const std::string text = test::readText(path());
    // rfind at position 0 tests that the text starts with the expected prefix; the rest is checked
    // through one key of Reg 7.
    EXPECT_EQ(text.rfind("; bench unit 3\n[Reg 0]\nrf_n=60\nNote=tuned by hand\nRF_FN=360\nR0_C=0\n\n"
                         "[Calibration]\nOffset=12\n[Reg 1]\n",
                         0),
              0u)
        << text;
    EXPECT_EQ(findProfileValue(text, "Reg 7", "R7_C"), "15");
}

// A frequency accepted by enterFrequency changes the fields that are saved. After a reload and
// pack, the words match the unit's, so the frequency text is the same.
TEST_F(RegisterSettingsFile, ATypedFrequencyIsThereNextRun) {
    ASSERT_TRUE(loadRegisterSettings(registers, path(), hooks));
    registers.pack();
    ASSERT_EQ(enterFrequency(registers, "454500000").outcome, FrequencyEntryOutcome::Accepted);
    saveRegisterSettings(registers, path());

    const std::string text = test::readText(path());
    EXPECT_EQ(findProfileValue(text, "Reg 0", "RF_N"), "242");
    EXPECT_EQ(findProfileValue(text, "Reg 0", "RF_FN"), "630");
    EXPECT_EQ(findProfileValue(text, "Reg 1", "RF_FD"), "1485");
    EXPECT_EQ(findProfileValue(text, "Reg 1", "RF_R"), "4");

    UnitImage nextImage;
    PllRegisterSet nextRun(nextImage);
    ASSERT_TRUE(loadRegisterSettings(nextRun, path(), hooks));
    nextRun.pack();
    EXPECT_EQ(nextRun.words(), registers.words());
    EXPECT_EQ(frequencyText(nextRun), "454500000");
}

// A folder at the file's path makes the save fail, yet saveRegisterSettings must not throw, and
// the folder stays.
TEST_F(RegisterSettingsFile, AFileThatCannotBeWrittenIsPassedOver) {
    const std::string blocked = path();
    std::filesystem::create_directories(std::filesystem::path(blocked) / "inside");
    EXPECT_NO_THROW(saveRegisterSettings(registers, blocked));
    EXPECT_TRUE(std::filesystem::is_directory(blocked));
}

} // namespace
} // namespace nv
