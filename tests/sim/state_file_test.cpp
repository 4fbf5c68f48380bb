/*
 * Checks the state file that persists a unit's memory between runs. saveStateFile writes both
 * sectors into a file of exactly kStateFileSize bytes and leaves no .tmp beside it, without
 * following a link placed at that .tmp name. loadStateFile returns nothing for a missing file and
 * throws on a file that is not a state file. startingMemory prefers a saved file, falling back to
 * factoryMemory with the blank flag when the path is missing or empty.
 */
#include "sim/state_file.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <fstream>

namespace nv::sim {
namespace {

TEST(StateFile, KeepsBothSectorsExactly) {
    nv::test::ScratchFolder dir;
    const std::string path = (dir / "unit.bin").string();
    UnitMemory memory = factoryMemory(false);
    const std::uint8_t edges[] = {0x11, 0x22};
    // Writing at both sector edges catches an off-by-one at either end of the saved range.
    memory.write(0x9FFFE, edges);    // the last bytes of the first sector
    memory.write(0xE0000, edges);    // the first bytes of the second

    saveStateFile(path, memory);
    EXPECT_EQ(std::filesystem::file_size(path), kStateFileSize);
    const std::optional<UnitMemory> loaded = loadStateFile(path);
    ASSERT_TRUE(loaded.has_value());
    EXPECT_TRUE(*loaded == memory);
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
}

// A link planted where the new state is written first leads nowhere: the
// file it names is not written.
TEST(StateFile, ALinkPlantedBesideIsNotFollowed) {
    nv::test::ScratchFolder dir;
    const std::string path = (dir / "unit.bin").string();
    const std::string victim = (dir / "victim").string();
    nv::test::writeText(victim, "precious");
    // The .tmp name is first made a link to a file that must keep its contents.
    std::filesystem::create_symlink(victim, path + ".tmp");
    saveStateFile(path, factoryMemory(false));
    EXPECT_EQ(nv::test::readText(victim), "precious");
    EXPECT_EQ(std::filesystem::file_size(path), kStateFileSize);
}

TEST(StateFile, AMissingFileMeansANewUnit) {
    nv::test::ScratchFolder dir;
    const std::string path = (dir / "none.bin").string();
    EXPECT_FALSE(loadStateFile(path).has_value());
    // A missing file gives the factory memory matching the blank flag, whichever way it is set.
    EXPECT_TRUE(startingMemory(path, false) == factoryMemory(false));
    EXPECT_TRUE(startingMemory(path, true) == factoryMemory(true));
    EXPECT_TRUE(startingMemory("", true) == factoryMemory(true));
}

TEST(StateFile, ASavedUnitWinsOverTheBlankOption) {
    nv::test::ScratchFolder dir;
    const std::string path = (dir / "unit.bin").string();
    saveStateFile(path, factoryMemory(false));
    // A saved unit is loaded even when a blank start is asked for.
    EXPECT_TRUE(startingMemory(path, true) == factoryMemory(false));
}

TEST(StateFile, RefusesAFileThatIsNoStateFile) {
    nv::test::ScratchFolder dir;
    const std::string path = (dir / "notes.txt").string();
    std::ofstream(path) << "not a unit";
    EXPECT_THROW(loadStateFile(path), std::runtime_error);
    EXPECT_THROW(startingMemory(path, false), std::runtime_error);
    // And leaves it alone.
    EXPECT_EQ(std::filesystem::file_size(path), 10u);
}

TEST(StateFile, ReportsAFolderThatCannotBeWritten) {
    nv::test::ScratchFolder dir;
    EXPECT_THROW(saveStateFile((dir / "no-such-folder" / "unit.bin").string(), UnitMemory()), std::runtime_error);
}

} // namespace
} // namespace nv::sim
