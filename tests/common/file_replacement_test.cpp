// What a replacement guarantees on every platform: the old file whole or the
// new one, nothing left beside it, and a new file never put over a name that
// appeared while it was being made.
#include "common/file_replacement.h"

#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <string>

namespace nv {
namespace {

namespace fs = std::filesystem;

// Views the string's own characters as bytes without copying, so the span is valid only while the
// string lives; each test passes it straight into the call that uses it.
std::span<const std::uint8_t> bytesOf(const std::string& text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

class FileReplacementTest : public ::testing::Test {
protected:
    test::ScratchFolder folder;
    // Lists every entry in the scratch folder and sorts the names so they can be compared with a
    // literal vector whatever order the directory yields; a leftover temporary file beside a
    // target shows up here as an extra name.
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(folder.path())) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
};

// Replacing 5000 bytes with five must leave exactly "short", with none of the old file's tail, and
// the final listing must hold only the two targets.
TEST_F(FileReplacementTest, ReplacesAndCreatesExactlyTheContent) {
    test::writeText(folder.file("old.txt"), std::string(5000, 'x'));
    EXPECT_EQ(replaceFileContent(folder / "old.txt", bytesOf("short")), ReplaceResult::Replaced);
    EXPECT_EQ(test::readText(folder.file("old.txt")), "short");
    EXPECT_EQ(replaceFileContent(folder / "new.txt", bytesOf("fresh")), ReplaceResult::Replaced);
    EXPECT_EQ(test::readText(folder.file("new.txt")), "fresh");
    EXPECT_EQ(names(), (std::vector<std::string>{"new.txt", "old.txt"}));
}

TEST_F(FileReplacementTest, FailedWriteLeavesTheOldFileAndNothingBeside) {
    test::writeText(folder.file("keep.txt"), "old content");
    // Writes the first 3 bytes and then reports failure, like a write that runs out of space
    // partway through.
    const FileWriter diskFull = [](FileHandle file, std::span<const std::uint8_t> bytes) {
        writeAllTo(file, bytes.first(3));
        return false;
    };
    FileReplacement replacement(folder / "keep.txt");
    ASSERT_TRUE(replacement.opened());
    EXPECT_TRUE(replacement.existed());
    // The failed commit must report WriteFailed, leave "old content" whole and remove the partly
    // written file beside it.
    EXPECT_EQ(replacement.commit(bytesOf("new content"), diskFull), ReplaceResult::WriteFailed);
    EXPECT_EQ(test::readText(folder.file("keep.txt")), "old content");
    EXPECT_EQ(names(), std::vector<std::string>{"keep.txt"});
}

TEST_F(FileReplacementTest, WithoutACommitNothingChanges) {
    // A replacement destroyed without a commit must change nothing and must not create the name
    // that did not exist.
    test::writeText(folder.file("keep.txt"), "old content");
    { FileReplacement replacement(folder / "keep.txt"); }
    { FileReplacement replacement(folder / "never.txt"); }
    EXPECT_EQ(names(), std::vector<std::string>{"keep.txt"});
}

// A file created by someone else between the check and the commit is theirs:
// it is neither replaced nor followed.
TEST_F(FileReplacementTest, ANewFileIsNotPutOverANameThatAppearedMeanwhile) {
    // The name is absent at construction, so existed() is false; the file written just after
    // appears between that check and the commit, which must fail and leave it as it is.
    FileReplacement replacement(folder / "report.csv");
    ASSERT_TRUE(replacement.opened());
    EXPECT_FALSE(replacement.existed());
    test::writeText(folder.file("report.csv"), "someone else's");
    EXPECT_EQ(replacement.commit(bytesOf("ours")), ReplaceResult::WriteFailed);
    EXPECT_FALSE(replacement.problem().empty());
    EXPECT_EQ(test::readText(folder.file("report.csv")), "someone else's");
    EXPECT_EQ(names(), std::vector<std::string>{"report.csv"});
}

TEST_F(FileReplacementTest, TheFileBesideHasANameNobodyCanPlantInAdvance) {
    std::string seen;
    // Records, while the writer runs, the one name other than the target, which is the temporary
    // file being written beside it.
    const FileWriter look = [&](FileHandle file, std::span<const std::uint8_t> bytes) {
        for (const std::string& n : names())
            if (n != "a.tbl") seen = n;
        return writeAllTo(file, bytes);
    };
    FileReplacement first(folder / "a.tbl");
    ASSERT_EQ(first.commit(bytesOf("1"), look), ReplaceResult::Replaced);
    const std::string firstName = seen;
    FileReplacement second(folder / "a.tbl");
    ASSERT_EQ(second.commit(bytesOf("2"), look), ReplaceResult::Replaced);
    // Two commits to one target must use different temporary names, each starting ".a.tbl.", so
    // the name cannot be known in advance.
    EXPECT_NE(firstName, seen);
    EXPECT_EQ(firstName.rfind(".a.tbl.", 0), 0u) << firstName;
}

TEST_F(FileReplacementTest, AFolderOrAMissingFolderIsRefused) {
    fs::create_directory(folder / "sub");
    // A folder as target and a path under an absent folder are both refused at construction with a
    // problem text; commit then reports NotOpened, and the sub folder stays empty.
    for (const fs::path& target : {folder / "sub", folder / "missing" / "x.txt"}) {
        FileReplacement replacement(target);
        EXPECT_FALSE(replacement.opened()) << target;
        EXPECT_FALSE(replacement.problem().empty());
        EXPECT_EQ(replacement.commit(bytesOf("x")), ReplaceResult::NotOpened);
    }
    EXPECT_TRUE(fs::is_empty(folder / "sub"));
}

} // namespace
} // namespace nv
