/*
 * Checks the private-profile functions against the platform's rules for reading and writing.
 * findProfileValue and setProfileValue work on strings, ProfileText holds one parsed reading that
 * takes several writes, and readProfileString and writeProfileString work on real files. Table
 * cases each pin one behaviour. Two seeded random tests build texts from fragments and require
 * that a write is found again and that writes into one reading equal the same writes applied to
 * the text in turn. File tests cover missing files, links, pipes and permissions, running some
 * writes in a child process as an ordinary user so that root's rights cannot hide a refusal.
 */
#include "synth/private_profile.h"

#include "support/child_process.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <iterator>
#include <random>

namespace nv {
namespace {

// Each case reads one key from a literal text; an absent value is std::nullopt, which differs from
// a present empty value.
TEST(PrivateProfile, FindsValuesTheWayThePlatformDoes) {
    struct Case {
        const char* name;
        std::string text;
        const char* section;
        const char* key;
        std::optional<std::string> expected;
    };
    // The value is 300 characters long, so it can show where a read cuts a value off.
    const std::string longValue(300, '7');
    // In the last two cases a read keeps only the first 259 characters. The 300 sevens come back
    // as 259 sevens. With 258 sevens followed by " 8", the 259th character is the blank, and it
    // stays: a cut value is not trimmed again.
    const Case cases[] = {
        {"plain", "[Reg 0]\nRF_N=54\n", "Reg 0", "RF_N", "54"},
        {"case of section and key", "[reg 0]\nrf_n=55\n", "Reg 0", "RF_N", "55"},
        {"blanks around", "  [ Reg 0 ]  \n  RF_N   =   56  \t\n", "Reg 0", "RF_N", "56"},
        {"carriage returns", "[Reg 0]\r\nRF_N=57\r\nRF_FN=3\r\n", "Reg 0", "RF_N", "57"},
        {"carriage returns, last key", "[Reg 0]\r\nRF_N=57\r\nRF_FN=3\r\n", "Reg 0", "RF_FN", "3"},
        {"carriage returns only", "[Reg 1]\rRF_P=1\r[Reg 0]\rRF_N=60\rRF_FN=3\r", "Reg 0", "RF_FN", "3"},
        {"byte-order mark", "\xEF\xBB\xBF[Reg 0]\r\nRF_N=61\r\n", "Reg 0", "RF_N", "61"},
        {"no final line end", "[Reg 0]\nRF_N=58", "Reg 0", "RF_N", "58"},
        {"empty value is present", "[Reg 0]\nRF_N=\n", "Reg 0", "RF_N", ""},
        {"quotes dropped", "[Reg 0]\nRF_N=\"59\"\n", "Reg 0", "RF_N", "59"},
        {"blanks inside quotes kept", "[Reg 0]\nRF_N= ' 59 ' \n", "Reg 0", "RF_N", " 59 "},
        {"equals inside value", "[Reg 0]\nRF_N=a=b\n", "Reg 0", "RF_N", "a=b"},
        {"first duplicate wins", "[Reg 0]\nRF_N=1\nRF_N=2\n[Reg 0]\nRF_N=3\n", "Reg 0", "RF_N", "1"},
        {"missing key", "[Reg 0]\nRF_FN=1\n", "Reg 0", "RF_N", std::nullopt},
        {"key of another section", "[Reg 1]\nRF_N=1\n", "Reg 0", "RF_N", std::nullopt},
        {"key before any section", "RF_N=1\n[Reg 0]\n", "Reg 0", "RF_N", std::nullopt},
        {"missing section", "[Reg 00]\nRF_N=1\n", "Reg 0", "RF_N", std::nullopt},
        {"commented out", "[Reg 0]\n;RF_N=1\n", "Reg 0", "RF_N", std::nullopt},
        {"empty text", "", "Reg 0", "RF_N", std::nullopt},
        {"cut to the buffer", "[Reg 0]\nRF_N=" + longValue + "\n", "Reg 0", "RF_N", std::string(259, '7')},
        {"cut on a blank", "[Reg 0]\nRF_N=" + std::string(258, '7') + " 8\n", "Reg 0", "RF_N",
         std::string(258, '7') + " "},
    };
    // The case name goes into the failure message, so a failing row is named without a debugger.
    for (const Case& c : cases)
        EXPECT_EQ(findProfileValue(c.text, c.section, c.key), c.expected) << c.name;
}

// Each case gives a text before one write and the exact text expected after it, so line endings,
// spelling and the placement of new lines are all pinned.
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
        {"existing key replaced in place, in the file's spelling",
         "; notes\n[reg 0]\n  rf_n = 1 \nNOTE=keep me\n[Other]\nx=1\n", "Reg 0", "RF_N", "242",
         "; notes\n[reg 0]\nrf_n=242\nNOTE=keep me\n[Other]\nx=1\n"},
        {"line ends of the file kept", "[Reg 0]\r\nRF_N=1\r\n", "Reg 0", "RF_FN", "2",
         "[Reg 0]\r\nRF_N=1\r\nRF_FN=2\r\n"},
        {"carriage returns only", "[Reg 0]\rRF_N=1\r[Reg 1]\rRF_P=0\r", "Reg 0", "RF_N", "242",
         "[Reg 0]\rRF_N=242\r[Reg 1]\rRF_P=0\r"},
        {"carriage returns only, new key", "[Reg 0]\rRF_N=1", "Reg 0", "RF_FN", "2", "[Reg 0]\rRF_N=1\rRF_FN=2\r"},
        {"byte-order mark stays first", "\xEF\xBB\xBF[Reg 0]\r\nRF_N=1\r\n", "Reg 0", "RF_N", "242",
         "\xEF\xBB\xBF[Reg 0]\r\nRF_N=242\r\n"},
        {"byte-order mark and a new section", "\xEF\xBB\xBF[Reg 0]\nRF_N=1\n", "Reg 1", "RF_P", "1",
         "\xEF\xBB\xBF[Reg 0]\nRF_N=1\n[Reg 1]\nRF_P=1\n"},
        {"key in a section with nothing after it", "[Reg 0]", "Reg 0", "RF_N", "3",
         "[Reg 0]\nRF_N=3\n"},
    };
    // Every write is also read back, so an exact-text case cannot pass while the value is
    // unreadable.
    for (const Case& c : cases) {
        const std::string after = setProfileValue(c.before, c.section, c.key, c.value);
        EXPECT_EQ(after, c.after) << c.name;
        EXPECT_EQ(findProfileValue(after, c.section, c.key), std::string(c.value)) << c.name;
    }
}

// Hand-edited files hold anything; whatever the text, a write must be found
// again by a read and must leave every other section's value alone.
TEST(PrivateProfile, WriteThenReadHoldsForAnyText) {
    // The fragments include an unclosed header, headers in other case and spacing, a commented
    // key, a lone quote, all three line-end forms and a byte-order mark, so joined fragments give
    // malformed layouts.
    const char* pieces[] = {"[Reg 0]", "[reg 0", "[Reg 1]", "[ REG 1 ]", "RF_N=1", "rf_n = 2",
                            "RF_N", "=", "RF_FN=3", " ", "\t", ";x=4", "\"", "\n", "\r\n", "\r",
                            "\xEF\xBB\xBF"};
    // A fixed seed makes every run draw the same 3000 texts; a failure prints the text that broke.
    std::mt19937 random(3);
    for (int n = 0; n < 3000; ++n) {
        std::string text;
        // Between 0 and 11 fragments are drawn, so the empty text is among the inputs.
        const int count = static_cast<int>(random() % 12);
        for (int i = 0; i < count; ++i) text += pieces[random() % std::size(pieces)];
        const std::string after = setProfileValue(text, "Reg 0", "RF_N", "242");
        ASSERT_EQ(findProfileValue(after, "Reg 0", "RF_N"), "242") << text;
        // A write to Reg 0 must not change RF_N in Reg 1 or a neighbouring key in Reg 0, wherever
        // the fragments put them.
        ASSERT_EQ(findProfileValue(after, "Reg 1", "RF_N"), findProfileValue(text, "Reg 1", "RF_N")) << text;
        ASSERT_EQ(findProfileValue(after, "Reg 0", "RF_FN"), findProfileValue(text, "Reg 0", "RF_FN")) << text;
    }
}

// The settings file is written key after key into one reading of its text;
// that must give the text that writing each key into the text in turn gives,
// whatever the text (lone CRs before empty lines and line breaks inside a
// value included), and read the same afterwards.
TEST(PrivateProfile, WritesIntoOneReadingAreWritesIntoTheTextInTurn) {
    // "\r" appears twice, so it is drawn twice as often, giving more lone carriage returns next to
    // empty lines.
    const char* pieces[] = {"[Reg 0]", "[reg 1", "[Reg 1]", "RF_N=1", "rf_fn = 2", "x", "=", " ", "\n",
                            "\r\n", "\r", "\r", "\n\n", "\xEF\xBB\xBF"};
    // "a]b" holds a closing bracket, and "REG 1" differs only in case from a header in the
    // fragments.
    const char* sections[] = {"Reg 0", "REG 1", "Reg 2", "a]b"};
    const char* keys[] = {"RF_N", "RF_FN", "New"};
    // Some values hold line breaks or a lone CR, which a write must treat the same way whether it
    // goes through ProfileText or setProfileValue.
    const char* values[] = {"242", "", "\r", "a\nb", "c\r\n"};
    std::mt19937 random(5);
    for (int n = 0; n < 2000; ++n) {
        std::string text;
        const int count = static_cast<int>(random() % 12);
        for (int i = 0; i < count; ++i) text += pieces[random() % std::size(pieces)];
        // profile parses the text once and takes all six writes; inTurn is rebuilt from the whole
        // string after each write.
        ProfileText profile(text);
        std::string inTurn = text;
        for (int i = 0; i < 6; ++i) {
            const char* section = sections[random() % std::size(sections)];
            const char* key = keys[random() % std::size(keys)];
            const char* value = values[random() % std::size(values)];
            profile.set(section, key, value);
            inTurn = setProfileValue(inTurn, section, key, value);
            // Comparing after every write, not just the last, names the first write where the two
            // paths part.
            ASSERT_EQ(profile.text(), inTurn) << "text: " << text << ", write " << i;
        }
        // After the six writes, every section and key pair must read the same from the kept
        // reading as from the rewritten text.
        for (const char* section : sections) {
            for (const char* key : keys)
                ASSERT_EQ(profile.find(section, key), findProfileValue(inTurn, section, key)) << text;
        }
    }
}

// No file exists at first, so reads fall back to their defaults and the first write creates the
// file with plain "\n" line ends.
TEST(PrivateProfile, FileMissingGivesTheDefaultAndTheFirstWriteCreatesIt) {
    test::ScratchFolder folder;
    const std::string path = folder.file("settings.ini");
    EXPECT_EQ(readProfileString(path, "Reg 0", "RF_N", "54"), "54");
    // The default is trimmed like a stored value: "54  " comes back as "54".
    EXPECT_EQ(readProfileString(path, "Reg 0", "RF_N", "54  "), "54") << "trailing blanks of a default";

    EXPECT_TRUE(writeProfileString(path, "Reg 0", "RF_N", "242"));
    EXPECT_TRUE(writeProfileString(path, "Reg 1", "RF_R", "4"));
    EXPECT_EQ(test::readText(path), "[Reg 0]\nRF_N=242\n[Reg 1]\nRF_R=4\n");
    // Lookup ignores case for both section and key.
    EXPECT_EQ(readProfileString(path, "REG 1", "rf_r", "1"), "4");
    EXPECT_EQ(readProfileString(path, "Reg 1", "RF_P", "0"), "0");
}

// A write whose folder is missing, or whose path is taken by a folder, returns false and leaves
// the path as it was.
TEST(PrivateProfile, UnwritableFileReportsFailureAndLeavesNothingBehind) {
    test::ScratchFolder folder;
    EXPECT_FALSE(writeProfileString(folder.file("no such folder/settings.ini"), "Reg 0", "RF_N", "1"));

    // A folder where the file should be cannot be replaced by it.
    const std::string blocked = folder.file("blocked.ini");
    // The directory gets a child entry so that it is not empty, which keeps anything from removing
    // it or renaming over it.
    std::filesystem::create_directories(std::filesystem::path(blocked) / "inside");
    EXPECT_FALSE(writeProfileString(blocked, "Reg 0", "RF_N", "1"));
    EXPECT_TRUE(std::filesystem::is_directory(blocked));
    // No side file of this name is left behind after the failed write.
    EXPECT_FALSE(std::filesystem::exists(blocked + ".new"));
}

namespace fs = std::filesystem;

// Writing through a symbolic link must change the file it points to, keep the link, and keep that
// file's permission bits.
TEST(PrivateProfile, AFileReachedThroughALinkIsUpdatedThereWithItsPermissions) {
    test::ScratchFolder folder;
    const fs::path real = folder / "real.ini";
    test::writeText(real.string(), "[Reg 0]\nRF_N=1\n");
    // The permissions 0640 differ from a usual default, so keeping them can be told apart from
    // recreating the file.
    fs::permissions(real, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    // The link target is relative, so it resolves inside the scratch folder.
    fs::create_symlink("real.ini", folder / "NV8202485E.ini");
    // A link whose file is not there yet gets that file.
    fs::create_symlink("later.ini", folder / "dangling.ini");

    EXPECT_TRUE(writeProfileString(folder.file("NV8202485E.ini"), "Reg 0", "RF_N", "242"));
    EXPECT_TRUE(writeProfileString(folder.file("dangling.ini"), "Reg 0", "RF_N", "243"));

    // The name is still a link, so the write went to its target and did not replace the link with
    // a regular file.
    EXPECT_TRUE(fs::is_symlink(folder / "NV8202485E.ini"));
    EXPECT_EQ(test::readText(real.string()), "[Reg 0]\nRF_N=242\n");
    EXPECT_EQ(fs::status(real).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_TRUE(fs::is_symlink(folder / "dangling.ini"));
    EXPECT_EQ(test::readText(folder.file("later.ini")), "[Reg 0]\nRF_N=243\n");
    // Once the dangling link's target exists, reads through the link see the written value.
    EXPECT_EQ(readProfileString(folder.file("dangling.ini"), "Reg 0", "RF_N", "54"), "243");
}

// A pipe of that name would keep an open waiting for a writer: the program
// would hang at start and at close.
TEST(PrivateProfile, APipeOrOtherNonFileIsNoFileAndNeverAWait) {
    // A FIFO sits at the settings path; a read must return the default and a write must fail,
    // neither of them blocking.
    test::ScratchFolder folder;
    const std::string pipe = folder.file("NV8202485E.ini");
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0644), 0);

    // The work runs in a child with a 20-second limit, so a blocked open fails the test and does
    // not hang the whole run.
    const auto outcome = test::runInChild(
        [&] {
            const bool readDefault = readProfileString(pipe, "Reg 0", "RF_N", "54") == "54";
            const bool writeRefused = !writeProfileString(pipe, "Reg 0", "RF_N", "242");
            return readDefault && writeRefused ? 0 : 1;
        },
        test::ChildUser::Same, std::chrono::seconds(20));
    // An empty outcome means the child did not end within the limit.
    ASSERT_TRUE(outcome.has_value()) << "reading or writing the pipe never ended";
    EXPECT_EQ(*outcome, 0);
    // The FIFO must still be a FIFO afterwards and must not be replaced by a regular file.
    EXPECT_TRUE(fs::is_fifo(pipe));
    EXPECT_FALSE(fs::exists(folder.file("NV8202485E.ini.saving")));
}

// What an ordinary user may do with the file decides; these run as one even
// when the tests run as root.
class PrivateProfilePermissions : public ::testing::Test {
protected:
    // The folder and file are created by the test process and handed to the child user through
    // test::giveToChild, and each hand-over is asserted.
    void SetUp() override {
        fs::create_directory(m_folder);
        ASSERT_TRUE(test::giveToChild(m_folder));
        test::writeText(m_file.string(), "[Reg 0]\nRF_N=1\n");
        ASSERT_TRUE(test::giveToChild(m_file));
    }
    void TearDown() override {
        // The scratch folder must be removable again.
        fs::permissions(m_folder, fs::perms::owner_all);
    }
    // writeProfileString's result as an ordinary user: 1 written, 0 refused.
    int writeAsUser(const std::string& value) {
        const auto outcome = test::runInChild(
            [&] { return writeProfileString(m_file.string(), "Reg 0", "RF_N", value) ? 1 : 0; },
            test::ChildUser::Unprivileged);
        // -1 marks a host where the child cannot drop root; each test skips on it. -2 marks a
        // child that gave no result.
        if (outcome == test::kCannotDropRoot) return -1;
        return outcome.value_or(-2);
    }
    // Only file names are kept, so tests can check that nothing besides the settings file was left
    // in the folder.
    std::vector<fs::path> folderContent() const {
        std::vector<fs::path> names;
        for (const auto& entry : fs::directory_iterator(m_folder)) names.push_back(entry.path().filename());
        return names;
    }

    // m_scratch must be declared before m_folder and m_file, because their initializers use it and
    // members initialize in declaration order.
    test::ScratchFolder m_scratch;
    fs::path m_folder = m_scratch / "start";
    fs::path m_file = m_folder / "NV8202485E.ini";
};

// A file that is 0444 for everyone must be refused without being replaced. The same inode and mode
// show that no new file was renamed over it.
TEST_F(PrivateProfilePermissions, AReadOnlyFileIsLeftUntouched) {
    fs::permissions(m_file, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    struct stat before {};
    ASSERT_EQ(::stat(m_file.c_str(), &before), 0);

    const int result = writeAsUser("242");
    if (result == -1) GTEST_SKIP() << "cannot run a child as an ordinary user here";
    EXPECT_EQ(result, 0);

    struct stat after {};
    ASSERT_EQ(::stat(m_file.c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the file was replaced";
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(test::readText(m_file.string()), "[Reg 0]\nRF_N=1\n");
    // Nothing else may remain in the folder, such as a temporary file from the refused write.
    EXPECT_EQ(folderContent(), std::vector<fs::path>{"NV8202485E.ini"});
}

// The folder is r-x for everyone, so no entry can be created in it. The write succeeds only if it
// rewrites the existing file in place.
TEST_F(PrivateProfilePermissions, AFolderThatTakesNoNewFileStillLetsItsFileBeWritten) {
    fs::permissions(m_folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                  fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    const int result = writeAsUser("242");
    if (result == -1) GTEST_SKIP() << "cannot run a child as an ordinary user here";
    EXPECT_EQ(result, 1);
    EXPECT_EQ(test::readText(m_file.string()), "[Reg 0]\nRF_N=242\n");
    EXPECT_EQ(folderContent(), std::vector<fs::path>{"NV8202485E.ini"});
}

// The file is write-only (0200). The write must be refused, because writing without reading first
// would lose the file's other lines.
TEST_F(PrivateProfilePermissions, AFileThatCannotBeReadIsNotWrittenOver) {
    fs::permissions(m_file, fs::perms::owner_write);
    const int result = writeAsUser("242");
    if (result == -1) GTEST_SKIP() << "cannot run a child as an ordinary user here";
    EXPECT_EQ(result, 0);
    // Read rights are given back so the test process can check the content.
    fs::permissions(m_file, fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(test::readText(m_file.string()), "[Reg 0]\nRF_N=1\n");
}

} // namespace
} // namespace nv
