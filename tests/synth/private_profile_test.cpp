#include "synth/private_profile.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <iterator>
#include <random>

namespace nv {
namespace {

TEST(PrivateProfile, FindsValuesTheWayThePlatformDoes) {
    struct Case {
        const char* name;
        std::string text;
        const char* section;
        const char* key;
        std::optional<std::string> expected;
    };
    const std::string longValue(300, '7');
    const Case cases[] = {
        {"plain", "[Reg 0]\nRF_N=54\n", "Reg 0", "RF_N", "54"},
        {"case of section and key", "[reg 0]\nrf_n=55\n", "Reg 0", "RF_N", "55"},
        {"blanks around", "  [ Reg 0 ]  \n  RF_N   =   56  \t\n", "Reg 0", "RF_N", "56"},
        {"carriage returns", "[Reg 0]\r\nRF_N=57\r\nRF_FN=3\r\n", "Reg 0", "RF_N", "57"},
        {"no final line end", "[Reg 0]\nRF_N=58", "Reg 0", "RF_N", "58"},
        {"empty value is present", "[Reg 0]\nRF_N=\n", "Reg 0", "RF_N", ""},
        {"quotes dropped", "[Reg 0]\nRF_N=\"59\"\n", "Reg 0", "RF_N", "59"},
        {"equals inside value", "[Reg 0]\nRF_N=a=b\n", "Reg 0", "RF_N", "a=b"},
        {"first duplicate wins", "[Reg 0]\nRF_N=1\nRF_N=2\n[Reg 0]\nRF_N=3\n", "Reg 0", "RF_N", "1"},
        {"missing key", "[Reg 0]\nRF_FN=1\n", "Reg 0", "RF_N", std::nullopt},
        {"key of another section", "[Reg 1]\nRF_N=1\n", "Reg 0", "RF_N", std::nullopt},
        {"key before any section", "RF_N=1\n[Reg 0]\n", "Reg 0", "RF_N", std::nullopt},
        {"missing section", "[Reg 00]\nRF_N=1\n", "Reg 0", "RF_N", std::nullopt},
        {"commented out", "[Reg 0]\n;RF_N=1\n", "Reg 0", "RF_N", std::nullopt},
        {"empty text", "", "Reg 0", "RF_N", std::nullopt},
        {"cut to the buffer", "[Reg 0]\nRF_N=" + longValue + "\n", "Reg 0", "RF_N", std::string(259, '7')},
    };
    for (const Case& c : cases)
        EXPECT_EQ(findProfileValue(c.text, c.section, c.key), c.expected) << c.name;
}

TEST(PrivateProfile, WritingAddsWhatIsMissingAndKeepsEveryOtherLine) {
    struct Case {
        const char* name;
        std::string before;
        const char* section;
        const char* key;
        const char* value;
        std::string after;
    };
    const Case cases[] = {
        {"new file", "", "Reg 0", "RF_N", "54", "[Reg 0]\nRF_N=54\n"},
        {"new key goes after the section's last line",
         "[Reg 0]\nRF_N=54\n\n[Reg 1]\nRF_P=0\n", "Reg 0", "RF_FN", "360",
         "[Reg 0]\nRF_N=54\nRF_FN=360\n\n[Reg 1]\nRF_P=0\n"},
        {"new section at the end", "[Reg 0]\nRF_N=54", "Reg 1", "RF_P", "1",
         "[Reg 0]\nRF_N=54\n[Reg 1]\nRF_P=1\n"},
        {"existing key replaced in place",
         "; notes\n[reg 0]\n  rf_n = 1 \nNOTE=keep me\n[Other]\nx=1\n", "Reg 0", "RF_N", "242",
         "; notes\n[reg 0]\nRF_N=242\nNOTE=keep me\n[Other]\nx=1\n"},
        {"line ends of the file kept", "[Reg 0]\r\nRF_N=1\r\n", "Reg 0", "RF_FN", "2",
         "[Reg 0]\r\nRF_N=1\r\nRF_FN=2\r\n"},
        {"key in a section with nothing after it", "[Reg 0]", "Reg 0", "RF_N", "3",
         "[Reg 0]\nRF_N=3\n"},
    };
    for (const Case& c : cases) {
        const std::string after = setProfileValue(c.before, c.section, c.key, c.value);
        EXPECT_EQ(after, c.after) << c.name;
        EXPECT_EQ(findProfileValue(after, c.section, c.key), std::string(c.value)) << c.name;
    }
}

// Hand-edited files hold anything; whatever the text, a write must be found
// again by a read and must leave every other section's value alone.
TEST(PrivateProfile, WriteThenReadHoldsForAnyText) {
    const char* pieces[] = {"[Reg 0]", "[reg 0", "[Reg 1]", "[ REG 1 ]", "RF_N=1", "rf_n = 2",
                            "RF_N", "=", "RF_FN=3", " ", "\t", ";x=4", "\"", "\n", "\r\n", "\r"};
    std::mt19937 random(3);
    for (int n = 0; n < 3000; ++n) {
        std::string text;
        const int count = static_cast<int>(random() % 12);
        for (int i = 0; i < count; ++i) text += pieces[random() % std::size(pieces)];
        const std::string after = setProfileValue(text, "Reg 0", "RF_N", "242");
        ASSERT_EQ(findProfileValue(after, "Reg 0", "RF_N"), "242") << text;
        ASSERT_EQ(findProfileValue(after, "Reg 1", "RF_N"), findProfileValue(text, "Reg 1", "RF_N")) << text;
        ASSERT_EQ(findProfileValue(after, "Reg 0", "RF_FN"), findProfileValue(text, "Reg 0", "RF_FN")) << text;
    }
}

TEST(PrivateProfile, FileMissingGivesTheDefaultAndTheFirstWriteCreatesIt) {
    test::ScratchFolder folder;
    const std::string path = folder.file("settings.ini");
    EXPECT_EQ(readProfileString(path, "Reg 0", "RF_N", "54"), "54");
    EXPECT_EQ(readProfileString(path, "Reg 0", "RF_N", "54  "), "54") << "trailing blanks of a default";

    EXPECT_TRUE(writeProfileString(path, "Reg 0", "RF_N", "242"));
    EXPECT_TRUE(writeProfileString(path, "Reg 1", "RF_R", "4"));
    EXPECT_EQ(test::readText(path), "[Reg 0]\nRF_N=242\n[Reg 1]\nRF_R=4\n");
    EXPECT_EQ(readProfileString(path, "REG 1", "rf_r", "1"), "4");
    EXPECT_EQ(readProfileString(path, "Reg 1", "RF_P", "0"), "0");
}

TEST(PrivateProfile, UnwritableFileReportsFailureAndLeavesNothingBehind) {
    test::ScratchFolder folder;
    EXPECT_FALSE(writeProfileString(folder.file("no such folder/settings.ini"), "Reg 0", "RF_N", "1"));

    // A folder where the file should be cannot be replaced by it.
    const std::string blocked = folder.file("blocked.ini");
    std::filesystem::create_directories(std::filesystem::path(blocked) / "inside");
    EXPECT_FALSE(writeProfileString(blocked, "Reg 0", "RF_N", "1"));
    EXPECT_TRUE(std::filesystem::is_directory(blocked));
    EXPECT_FALSE(std::filesystem::exists(blocked + ".new"));
}

} // namespace
} // namespace nv
