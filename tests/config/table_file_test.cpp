/*
 * Checks how a UnitImage is saved to and opened from a table file. A saved file is 4116 bytes: a
 * 2048-byte database block, then a 2048-byte configuration block, then the model record with its
 * name and configuration sum. The fixture gives each test a scratch folder and raw read, write and
 * list helpers, so files on disk are checked without going through the code under test. The save
 * tests cover links, permissions, folders that take no new file and a writer that fails part way.
 * The open tests cover short, empty and unreadable inputs, and require that a failed call leaves
 * the image exactly as it was.
 */
#include "config/table_file.h"

#include "config/editing_rules.h"
#include "support/child_process.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <numeric>
#include <string>
#include <vector>

namespace nv {
namespace {

namespace fs = std::filesystem;

class TableFile : public ::testing::Test {
protected:
    test::ScratchFolder folder;
    // dir is built from folder, so folder must stay declared above it, because members are
    // initialised in declaration order.
    const fs::path dir{folder.str()};

    // Reads the whole file through istreambuf_iterator; a file that cannot be opened gives an
    // empty vector.
    static std::vector<Byte> readAll(const fs::path& p) {
        std::ifstream in(p, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // trunc makes a rewrite replace the file's old length instead of overwriting only its start.
    static void writeAll(const fs::path& p, const std::vector<Byte>& bytes) {
        std::ofstream out(p, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    // Only file names are kept, so tests can compare with plain names and show that a save left no
    // other file in the folder.
    std::vector<fs::path> filesInDir() const {
        std::vector<fs::path> out;
        for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename());
        return out;
    }
};

// Most tests start from this state; the factory snapshot is taken so that sameImage also has
// factorySnapshot to compare.
UnitImage startupImage() {
    UnitImage image;
    image.buildStartupImage();
    image.takeFactorySnapshot();
    return image;
}

// Compares every part of the image; keyTable is compared byte for byte with memcmp over its full
// size.
bool sameImage(const UnitImage& a, const UnitImage& b) {
    return std::memcmp(a.keyTable.data(), b.keyTable.data(), sizeof a.keyTable) == 0 &&
           a.databaseImage == b.databaseImage && a.factorySnapshot == b.factorySnapshot &&
           a.workingConfig == b.workingConfig && a.configImage == b.configImage &&
           a.modelImage == b.modelImage && a.blankBlock == b.blankBlock;
}

// A table whose bytes differ from anything the start-up image holds.
std::vector<Byte> patternedTable(std::size_t size) {
    std::vector<Byte> bytes(size);
    // Byte i is (7i + 3) mod 256, so byte 0 is 3, byte 1 is 10 and byte 37 is 6; because 7 is odd,
    // every value appears once in each run of 256 bytes.
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<Byte>((i * 7 + 3) & 0xFF);
    return bytes;
}

// Writes value little-endian as the index-th 4-byte PLL word of the configuration block; for
// example, index 1 with 0x00100001 gives bytes 01 00 10 00.
void putWord(std::vector<Byte>& file, std::size_t index, std::uint32_t value) {
    for (std::size_t b = 0; b < 4; ++b)
        file[kBlockSize + cfg::kPllWords + 4 * index + b] = static_cast<Byte>(value >> (8 * b));
}

TEST_F(TableFile, SaveWritesTheThreeBlocksWithTheModelRecordSum) {
    UnitImage image = startupImage();
    applyCapcodeExit(image, 2, "4321");  // only in keyTable until the save
    const fs::path file = dir / "unit.tbl";
    ASSERT_EQ(saveTableFile(image, file), SaveResult::Saved);

    const std::vector<Byte> bytes = readAll(file);
    ASSERT_EQ(bytes.size(), 4116u);
    // Key 2's capcode starts at 22 because each key entry is 11 bytes, and it is stored as seven
    // zero-padded digits, so this shows the save copied keyTable into the database first.
    EXPECT_EQ(std::string(bytes.begin() + 22, bytes.begin() + 29), "0004321");
    EXPECT_TRUE(std::equal(image.databaseImage.begin(), image.databaseImage.end(), bytes.begin()));
    EXPECT_TRUE(std::equal(image.workingConfig.begin(), image.workingConfig.end(), bytes.begin() + 2048));
    EXPECT_EQ(std::string(bytes.begin() + 4096, bytes.begin() + 4111), std::string("NV820Dizi\0\0\0\0\0\0", 15));
    // The record sum is the configuration block's byte sum mod 65536, stored low byte first at
    // 4111 and 4112, with 4113 then set to 0xFF.
    const unsigned sum = std::accumulate(bytes.begin() + 2048, bytes.begin() + 4096, 0u) % 65536u;
    EXPECT_EQ(bytes[4111], sum & 0xFF);
    EXPECT_EQ(bytes[4112], sum >> 8);
    EXPECT_EQ(bytes[4113], 0xFF);
    EXPECT_EQ(filesInDir(), std::vector<fs::path>{"unit.tbl"});
}

TEST_F(TableFile, SaveOverALongerFileLeavesExactlyTheTableAndItsPermissions) {
    const fs::path file = dir / "old.tbl";
    // A 5000-byte old file with its own permissions: the save must cut it to 4116 bytes and keep
    // those exact permission bits.
    writeAll(file, std::vector<Byte>(5000, 0x5A));
    fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    UnitImage image = startupImage();
    ASSERT_EQ(saveTableFile(image, file), SaveResult::Saved);
    EXPECT_EQ(fs::file_size(file), 4116u);
    EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
    EXPECT_EQ(filesInDir(), std::vector<fs::path>{"old.tbl"});
}

TEST_F(TableFile, SaveThroughALinkKeepsTheLinkAndFillsItsFile) {
    const fs::path real = dir / "real.tbl";
    const fs::path link = dir / "link.tbl";
    writeAll(real, std::vector<Byte>(10, 1));
    fs::create_symlink(real, link);
    UnitImage image = startupImage();
    // Saving through a link must keep the link in place and fill the file it points to.
    ASSERT_EQ(saveTableFile(image, link), SaveResult::Saved);
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link)));
    EXPECT_EQ(fs::file_size(real), 4116u);
}

TEST_F(TableFile, SaveThroughALinkToNoFileYetMakesThatFile) {
    fs::create_directory(dir / "tables");
    // The relative link target is resolved against the link's folder; the save creates
    // tables/unit.tbl there and leaves the link text as it was.
    fs::create_symlink("tables/unit.tbl", dir / "link.tbl");
    UnitImage image = startupImage();
    ASSERT_EQ(saveTableFile(image, dir / "link.tbl"), SaveResult::Saved);
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir / "link.tbl")));
    EXPECT_EQ(fs::file_size(dir / "tables" / "unit.tbl"), 4116u);
    EXPECT_EQ(fs::read_symlink(dir / "link.tbl"), "tables/unit.tbl");
}

TEST_F(TableFile, SaveThroughALoopOfLinksIsRefused) {
    fs::create_symlink("b.tbl", dir / "a.tbl");
    fs::create_symlink("a.tbl", dir / "b.tbl");
    UnitImage image = startupImage();
    // Links that point at each other never reach a file, so the save is refused and both links
    // stay.
    EXPECT_EQ(saveTableFile(image, dir / "a.tbl"), SaveResult::NotOpened);
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir / "a.tbl")));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(dir / "b.tbl")));
}

// What an ordinary user may do decides; these run as one even when the tests
// run as root. The child's exit code is the save's result.
class TableFileAsUser : public TableFile {
protected:
    // Folder and file are handed to the child's user so that the ordinary-user permissions decide;
    // a failed ASSERT here stops the test before it runs.
    void SetUp() override {
        fs::create_directory(folderPath);
        ASSERT_TRUE(test::giveToChild(folderPath));
        writeAll(file, old);
        ASSERT_TRUE(test::giveToChild(file));
    }
    // Gives the owner full access to the folder again, undoing noNewFiles or any other narrowing.
    void TearDown() override { fs::permissions(folderPath, fs::perms::owner_all); }
    static void noNewFiles(const fs::path& folder) {
        // Without write bits the folder can still be listed and entered, but no file can be
        // created or renamed in it.
        fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::others_read |
                                    fs::perms::others_exec);
    }
    // The child builds its own start-up image and exits with the SaveResult; nullopt means the
    // child could not run or could not drop root, and callers turn that into a skip.
    std::optional<SaveResult> saveAsUser(const FileWriter& write = writeAllTo) {
        const auto outcome = test::runInChild(
            [&] {
                UnitImage image = startupImage();
                return static_cast<int>(saveTableFile(image, file, write));
            },
            test::ChildUser::Unprivileged);
        if (!outcome || *outcome == test::kCannotDropRoot) return std::nullopt;
        return static_cast<SaveResult>(*outcome);
    }

    const fs::path folderPath = dir / "tables";
    const fs::path file = folderPath / "unit.tbl";
    // Patterned 5000-byte old content, so any partial or shortened overwrite shows in the
    // comparison.
    const std::vector<Byte> old = patternedTable(5000);
};

// Writing the file in place could leave it empty or cut short if the program
// were killed half way: a table whose folder takes no new file is refused.
TEST_F(TableFileAsUser, SaveInAFolderThatTakesNoNewFileIsRefusedAndKept) {
    noNewFiles(folderPath);
    const auto result = saveAsUser();
    if (!result) GTEST_SKIP() << "cannot run a child as an ordinary user here";
    EXPECT_EQ(*result, SaveResult::NotOpened);
    EXPECT_EQ(readAll(file), old);
}

TEST_F(TableFileAsUser, ReadOnlyFileIsRefusedAndKept) {
    // Only read bits are left; besides the refusal, the save must leave these bits exactly as they
    // are.
    fs::permissions(file, fs::perms::owner_read | fs::perms::others_read);
    const auto result = saveAsUser();
    if (!result) GTEST_SKIP() << "cannot run a child as an ordinary user here";
    EXPECT_EQ(*result, SaveResult::NotOpened);
    EXPECT_EQ(readAll(file), old);
    EXPECT_EQ(fs::status(file).permissions(), fs::perms::owner_read | fs::perms::others_read);
}

TEST_F(TableFile, SaveThatCannotOpenLeavesImageAndFolderAlone) {
    // Two paths that cannot be opened for writing: one whose folder does not exist, and one that
    // is itself a folder.
    const fs::path targets[] = {dir / "missing" / "unit.tbl", dir / "folder.tbl"};
    fs::create_directory(dir / "folder.tbl");
    for (const auto& target : targets) {
        SCOPED_TRACE(target.string());
        UnitImage image = startupImage();
        applyCapcodeExit(image, 0, "555");  // would reach databaseImage on a save
        const UnitImage before = image;
        EXPECT_EQ(saveTableFile(image, target), SaveResult::NotOpened);
        // The image is unchanged, which shows that the key change never reached databaseImage.
        EXPECT_TRUE(sameImage(image, before));
    }
    EXPECT_TRUE(fs::is_directory(dir / "folder.tbl"));
    EXPECT_TRUE(fs::is_empty(dir / "folder.tbl"));
    EXPECT_EQ(filesInDir(), std::vector<fs::path>{"folder.tbl"});
}

TEST_F(TableFile, FailedWriteIsReportedAndTheOldFileStaysIntact) {
    const fs::path file = dir / "keep.tbl";
    const std::vector<Byte> old = patternedTable(5000);
    writeAll(file, old);
    // A disk that fills up half way: part of the table reaches the new file,
    // then the write fails.
    const FileWriter diskFull = [](FileHandle f, std::span<const Byte> bytes) {
        // Writes the first 1000 bytes, then reports failure.
        writeAllTo(f, bytes.first(1000));
        return false;
    };
    UnitImage image = startupImage();
    EXPECT_EQ(saveTableFile(image, file, diskFull), SaveResult::WriteFailed);
    // The old file still has all its bytes, so the partial 1000 bytes went somewhere other than
    // the table itself.
    EXPECT_EQ(readAll(file), old);
    EXPECT_EQ(filesInDir(), std::vector<fs::path>{"keep.tbl"});

    EXPECT_EQ(saveTableFile(image, dir / "new.tbl", diskFull), SaveResult::WriteFailed);
    // A failed save to a new name must not leave a part-written file behind.
    EXPECT_FALSE(fs::exists(dir / "new.tbl"));
}

TEST_F(TableFile, OpenTakesDatabaseAndFirst600ConfigBytes) {
    const fs::path file = dir / "in.tbl";
    std::vector<Byte> table = patternedTable(4116);
    writeAll(file, table);
    UnitImage image = startupImage();
    // Fills configImage with 0x11 so the test can see which configuration bytes the open
    // overwrites.
    image.configImage.fill(0x11);
    const auto keysBefore = image.keyTable;

    ASSERT_EQ(openTableFile(image, file), OpenResult::Opened);
    EXPECT_TRUE(std::equal(image.databaseImage.begin(), image.databaseImage.end(), table.begin()));
    EXPECT_TRUE(std::equal(image.configImage.begin(), image.configImage.begin() + 600, table.begin() + 2048));
    // Only the first 600 configuration bytes are taken; configImage from 600 up keeps its 0x11
    // filler.
    for (std::size_t b = 600; b < kBlockSize; ++b) ASSERT_EQ(image.configImage[b], 0x11) << b;
    EXPECT_TRUE(std::equal(image.workingConfig.begin(), image.workingConfig.end(), table.begin() + 2048));
    EXPECT_EQ(std::memcmp(image.keyTable.data(), keysBefore.data(), sizeof keysBefore), 0)
        << "the caller reloads the keys";
}

TEST_F(TableFile, OpenNeedsOnly2648Bytes) {
    const fs::path file = dir / "short.tbl";
    // 2648 is 2048 database bytes plus the 600 configuration bytes that an open takes.
    writeAll(file, patternedTable(2648));
    UnitImage image = startupImage();
    EXPECT_EQ(openTableFile(image, file), OpenResult::Opened);

    // The same from memory, as a fuzzer feeds it.
    UnitImage fromMemory = startupImage();
    const std::vector<Byte> table = patternedTable(4116);
    // One byte short of 2648 fails, and the image must still equal a fresh start-up image.
    EXPECT_EQ(openTableBytes(fromMemory, std::span(table).first(2647)), OpenResult::Failed);
    EXPECT_TRUE(sameImage(fromMemory, startupImage()));
    EXPECT_EQ(openTableBytes(fromMemory, table), OpenResult::Opened);
    // A full 4116-byte table from memory gives the same image as the 2648-byte file, because both
    // share their first 2648 bytes and bytes past those are not read.
    EXPECT_TRUE(sameImage(fromMemory, image));
}

TEST_F(TableFile, FailedOpenLeavesTheImageExactlyAsItWas) {
    writeAll(dir / "truncated.tbl", patternedTable(2647));
    writeAll(dir / "empty.tbl", {});
    fs::create_directory(dir / "folder.tbl");
    // A file that opens but whose first read fails, even for root.
    const fs::path unreadable = "/proc/self/mem";
    // Every case must fail: too short by one byte, empty, a folder, missing, or unreadable.
    const fs::path cases[] = {dir / "truncated.tbl", dir / "empty.tbl", dir / "folder.tbl", dir / "missing.tbl",
                              unreadable};
    for (const auto& path : cases) {
        SCOPED_TRACE(path.string());
        UnitImage image = startupImage();
        const UnitImage before = image;
        EXPECT_EQ(openTableFile(image, path), OpenResult::Failed);
        EXPECT_TRUE(sameImage(image, before));
    }
}

TEST_F(TableFile, SaveAfterOpenWritesTheFilesConfigBytes204To599BackUnchanged) {
    const fs::path in = dir / "in.tbl";
    const fs::path out = dir / "out.tbl";
    const std::vector<Byte> table = patternedTable(4116);
    writeAll(in, table);
    UnitImage image = startupImage();
    ASSERT_EQ(openTableFile(image, in), OpenResult::Opened);
    // The open does not touch keyTable, so the keys are reloaded from the new database before
    // saving.
    image.loadKeysFromDatabase();
    ASSERT_EQ(saveTableFile(image, out), SaveResult::Saved);

    const std::vector<Byte> saved = readAll(out);
    ASSERT_EQ(saved.size(), 4116u);
    EXPECT_TRUE(std::equal(saved.begin(), saved.begin() + 2048, table.begin())) << "database round trip";
    // File configuration bytes 204 to 599 come back unchanged; bytes before 204 are not checked
    // here.
    EXPECT_TRUE(std::equal(saved.begin() + 2048 + 204, saved.begin() + 2048 + 600, table.begin() + 2048 + 204));
    // Configuration bytes from 600 onward are not kept from the file and are saved as zeros.
    for (std::size_t b = 2048 + 600; b < 4096; ++b) ASSERT_EQ(saved[b], 0) << b;
}

TEST_F(TableFile, StartupSaveReopensToTheSameImage) {
    const fs::path file = dir / "startup.tbl";
    UnitImage saved = startupImage();
    ASSERT_EQ(saveTableFile(saved, file), SaveResult::Saved);

    UnitImage image = startupImage();
    // Changes keys, messages and a switch so the open has something to undo.
    applyCapcodeExit(image, 0, "100");
    storeMessage(image, 0, "text");
    applyConfigSwitch(image, ConfigSwitch::BeepOff, true);
    ASSERT_EQ(openTableFile(image, file), OpenResult::Opened);
    image.loadKeysFromDatabase();
    EXPECT_EQ(std::memcmp(image.keyTable.data(), saved.keyTable.data(), sizeof saved.keyTable), 0);
    EXPECT_EQ(image.databaseImage, saved.databaseImage);
    EXPECT_EQ(image.workingConfig, saved.workingConfig);
}

TEST_F(TableFile, ZeroR0AndR1BringBackTheDefaultPllWords) {
    struct Row { std::uint32_t r0, r1, r2; bool defaults; };
    // PLL defaults come back only when both r0 and r1 are zero; r2 has no part in the choice.
    const Row rows[] = {
        {0, 0, 0x123456, true},
        {0, 0x000001, 0x123456, false},
        {0x000001, 0, 0x123456, false},
    };
    for (const auto& r : rows) {
        std::vector<Byte> table = patternedTable(4116);
        // Gives all eight words distinct values, so any word that is swapped for a default or
        // mixed up shows.
        for (std::size_t i = 0; i < 8; ++i) putWord(table, i, 0x00100000u + static_cast<std::uint32_t>(i));
        putWord(table, 0, r.r0);
        putWord(table, 1, r.r1);
        putWord(table, 2, r.r2);
        writeAll(dir / "pll.tbl", table);
        UnitImage image = startupImage();
        ASSERT_EQ(openTableFile(image, dir / "pll.tbl"), OpenResult::Opened);
        for (std::size_t i = 0; i < 8; ++i) {
            std::uint32_t fileWord = 0x00100000u + static_cast<std::uint32_t>(i);
            if (i == 0) fileWord = r.r0;
            if (i == 1) fileWord = r.r1;
            if (i == 2) fileWord = r.r2;
            EXPECT_EQ(image.pllWord(i), r.defaults ? UnitImage::defaultPllWords[i] : fileWord) << i;
        }
        // The defaults go only into the words that pllWord reads; configImage still holds the
        // file's raw bytes.
        EXPECT_EQ(image.configImage[cfg::kPllWords], table[2048 + cfg::kPllWords])
            << "configImage keeps the file's words";
    }
}

} // namespace
} // namespace nv
