// Write and Read against the simulated unit: what reaches the unit, what
// comes back into the image, and how each ends.

#include "whole_write_checks.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>

namespace nv::test {
namespace {

TEST(WriteDevice, StoresEveryBlockWithItsModelRecordAndLeavesThePortOpenForReset) {
    DeviceLinkRig rig;
    expectWriteStoresEveryBlockAndResets(rig);
}

TEST(WriteDevice, BlankDatabaseIsNeitherWrittenNorVerified) {
    DeviceLinkRig rig;
    rig.image.buildStartupImage();
    rig.image.databaseImage.fill(0xFF);
    rig.image.loadKeysFromDatabase();  // the keys of a blank unit are 0xFF too

    rig.transfer.WriteDevice();

    EXPECT_EQ(rig.hooks.messageTexts(), std::vector<std::string>{msg::kTransmitSuccess});
    // connect, erase, config write and read-back, model record write and read-back
    EXPECT_EQ(rig.requestCount(), 6u);
    EXPECT_EQ(rig.unitBytes(kDatabaseAddress, kBlockSize), std::vector<Byte>(kBlockSize, 0xFF));
}

TEST(WriteDevice, CorruptedReadBackNamesTheReadRequestAndLeavesThePortOpen) {
    sim::Faults corrupt;
    corrupt.corruptReads = true;
    DeviceLinkRig rig(corrupt);
    rig.image.buildStartupImage();
    rig.window.resetEnabled = false;

    rig.transfer.WriteDevice();

    // Requests 0x81 connect, 0x82 erase, 0x83 config write, 0x84 its read-back;
    // then what the unit may hold: the configuration was acknowledged, so it
    // may be there, wrong.
    EXPECT_EQ(rig.hooks.messageTexts(),
              (std::vector<std::string>{"Read Error! Htag = 132", msg::kConfigReadBackDiffers}));
    EXPECT_EQ(rig.hooks.boxes.back().icon, BoxIcon::Exclamation);
    EXPECT_EQ(rig.hooks.lastStatus(), msg::kWriteFailedStatus);
    EXPECT_TRUE(rig.port.IsOpen());
    EXPECT_EQ(rig.window.writeEnabled, true);
    EXPECT_EQ(rig.window.resetEnabled, false);
    EXPECT_EQ(rig.hooks.progressPosition, 0);

    // The next command takes the port over as it was left.
    rig.setFaults({});
    rig.transfer.WriteDevice();
    EXPECT_EQ(rig.hooks.boxes.back().text, msg::kTransmitSuccess);
}

// The waits let window events through, so Read can be pressed while Write
// waits for the unit; it must not take the port from under the Write.
TEST(WriteDevice, ReadPressedDuringAWriteIsIgnored) {
    DeviceLinkRig rig;
    rig.image.buildStartupImage();
    int nestedReads = 0;
    rig.hooks.onProcessEvents = [&] {
        if (nestedReads++ == 0) rig.transfer.ReadDevice();
    };
    rig.transfer.WriteDevice();
    EXPECT_GT(nestedReads, 0);
    EXPECT_EQ(rig.hooks.messageTexts(), std::vector<std::string>{msg::kTransmitSuccess});
    EXPECT_EQ(rig.requestCount(), 8u);
    EXPECT_EQ(rig.window.refreshes, 0);
    EXPECT_FALSE(rig.window.readEnabled.has_value());
}

TEST(WriteDevice, UnitNotFound) {
    sim::Faults silent;
    silent.silent = true;
    DeviceLinkRig rig(silent);
    rig.image.buildStartupImage();
    rig.transfer.WriteDevice();
    EXPECT_EQ(rig.hooks.messageTexts(), std::vector<std::string>{msg::kBoardNotFound});
    EXPECT_EQ(rig.window.writeEnabled, true);
    EXPECT_FALSE(rig.port.IsOpen());
    EXPECT_EQ(rig.hooks.lastStatus(), msg::kReady);
}

// A refused request ends without a word from the frame layer; the unit may
// already be erased, and the user must hear what the acknowledged requests
// leave in it.
TEST(WriteDevice, RefusedEraseOrWriteSaysWhatTheUnitMayHold) {
    const struct {
        const char* what;
        sim::Faults faults;
        const char* notice;
        unsigned requests;
    } cases[] = {
        {"erase refused", [] { sim::Faults f; f.rejectCommand = cmd::kErase; return f; }(), msg::kEraseFailed, 2},
        {"configuration write refused", [] { sim::Faults f; f.rejectCommand = cmd::kWrite; return f; }(),
         msg::kWriteFailedAfterErase, 3},
        {"model record write refused", [] { sim::Faults f; f.rejectRequest = 7; return f; }(),
         msg::kWriteFailedAfterDatabase, 7},
        {"silent at the database write", [] { sim::Faults f; f.silentFromRequest = 5; return f; }(),
         msg::kWriteFailedAfterConfig, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        DeviceLinkRig rig(c.faults);
        rig.image.buildStartupImage();

        rig.transfer.WriteDevice();

        ASSERT_FALSE(rig.hooks.boxes.empty());
        EXPECT_EQ(rig.hooks.boxes.back().text, c.notice);
        EXPECT_EQ(rig.hooks.boxes.back().icon, BoxIcon::Exclamation);
        EXPECT_FALSE(rig.hooks.sawMessage(msg::kTransmitSuccess));
        EXPECT_EQ(rig.hooks.lastStatus(), msg::kWriteFailedStatus);
        EXPECT_EQ(rig.hooks.progressPosition, 0);
        EXPECT_EQ(rig.window.writeEnabled, true);
        EXPECT_FALSE(rig.window.resetEnabled.value_or(false));
        EXPECT_FALSE(rig.port.IsOpen());
        EXPECT_EQ(rig.requestCount(), c.requests);
    }
}

TEST(ReadDevice, BringsBackWhatWriteStored) {
    DeviceLinkRig rig;
    editedImage(rig.image);
    rig.transfer.WriteDevice();
    ASSERT_EQ(rig.hooks.messageTexts(), std::vector<std::string>{msg::kTransmitSuccess});
    const UnitImage written = rig.image;

    UnitImage& fresh = rig.image;
    fresh = UnitImage();
    fresh.buildStartupImage();
    rig.hooks.boxes.clear();
    rig.hooks.statusTexts.clear();
    std::size_t boxesAtRefresh = 99;
    rig.window.onRefresh = [&] { boxesAtRefresh = rig.hooks.boxes.size(); };
    rig.transfer.ReadDevice();

    // The pages show the values read before the box reports success.
    EXPECT_EQ(boxesAtRefresh, 0u);
    EXPECT_EQ(rig.hooks.messageTexts(), std::vector<std::string>{msg::kReadSuccess});
    EXPECT_EQ(rig.hooks.statusTexts, (std::vector<std::string>{" Read ......", " Ready", " Read ......",
                                                               " Read ......", " Ready", " Ready"}));
    auto expectedConfig = written.workingConfig;
    expectedConfig[cfg::kFirmwareMajor] = 1;
    expectedConfig[cfg::kFirmwareMinor] = 5;
    EXPECT_EQ(fresh.workingConfig, expectedConfig);
    EXPECT_EQ(fresh.databaseImage, written.databaseImage);
    EXPECT_EQ(fresh.modelImage, written.modelImage);
    EXPECT_EQ(std::memcmp(fresh.keyTable.data(), written.keyTable.data(), sizeof fresh.keyTable), 0);
    EXPECT_EQ(rig.window.refreshes, 1);
    EXPECT_EQ(rig.window.versionCaption, "1.05");
    EXPECT_EQ(rig.window.readEnabled, true);
    EXPECT_FALSE(rig.port.IsOpen());
}

TEST(ReadDevice, DiziModelZeroIsWarnedBeforeSuccess) {
    sim::Faults zero;
    zero.diziModelZero = true;
    DeviceLinkRig rig(zero);
    rig.image.buildStartupImage();
    rig.transfer.ReadDevice();
    ASSERT_EQ(rig.hooks.boxes.size(), 2u);
    EXPECT_EQ(rig.hooks.boxes[0].text, "This model is not NV820 Zeda. This model is NV820. \n");
    EXPECT_EQ(rig.hooks.boxes[0].caption, "NV820 Zeda");
    EXPECT_EQ(rig.hooks.boxes[0].icon, BoxIcon::Exclamation);
    EXPECT_EQ(rig.hooks.boxes[1].text, msg::kReadSuccess);
}

TEST(ReadDevice, BlankImagesAreNotAskedFor) {
    DeviceLinkRig rig;
    rig.image.configImage.fill(0xFF);
    rig.image.databaseImage.fill(0xFF);
    rig.transfer.ReadDevice();
    EXPECT_EQ(rig.hooks.messageTexts(), std::vector<std::string>{msg::kReadSuccess});
    EXPECT_EQ(rig.requestCount(), 3u);  // connect, model record, firmware version
    EXPECT_EQ(rig.image.configImage, rig.image.blankBlock);
    EXPECT_EQ(rig.image.databaseImage, rig.image.blankBlock);
}

// An erased unit answers with 0xFF everywhere; taken in, every field would
// show 0xFF characters under "Read Sucess!".
TEST(ReadDevice, AnErasedUnitHoldsNoConfigurationAndChangesNothing) {
    DeviceLinkRig rig({}, /*blankUnit=*/true);
    rig.image.buildStartupImage();
    rig.image.setConfigByte(cfg::kLedMode, 3);
    const UnitImage before = rig.image;

    rig.transfer.ReadDevice();

    ASSERT_EQ(rig.hooks.messageTexts(), std::vector<std::string>{msg::kNoConfiguration});
    EXPECT_EQ(rig.hooks.lastStatus(), msg::kReady);
    EXPECT_EQ(rig.image.workingConfig, before.workingConfig);
    EXPECT_EQ(rig.image.configImage, before.configImage);
    EXPECT_EQ(rig.image.databaseImage, before.databaseImage);
    EXPECT_EQ(rig.image.modelImage, before.modelImage);
    EXPECT_EQ(std::memcmp(rig.image.keyTable.data(), before.keyTable.data(), sizeof before.keyTable), 0);
    EXPECT_EQ(rig.window.refreshes, 0);
    EXPECT_FALSE(rig.window.versionCaption.has_value());
    EXPECT_EQ(rig.window.readEnabled, true);
    EXPECT_FALSE(rig.port.IsOpen());
}

// An erase that went through before a write failed leaves the pager database
// blank under a configuration: no configuration to read either.
TEST(ReadDevice, AUnitLeftPartlyWrittenIsNotReadEither) {
    DeviceLinkRig rig;
    rig.image.buildStartupImage();
    rig.setFaults([] { sim::Faults f; f.rejectRequest = 5; return f; }());  // the database write
    rig.transfer.WriteDevice();
    ASSERT_EQ(rig.unitBytes(kDatabaseAddress, kBlockSize), std::vector<Byte>(kBlockSize, 0xFF));
    rig.setFaults({});
    rig.hooks.boxes.clear();
    const UnitImage before = rig.image;

    rig.transfer.ReadDevice();

    EXPECT_EQ(rig.hooks.messageTexts(), std::vector<std::string>{msg::kNoConfiguration});
    EXPECT_EQ(rig.image.databaseImage, before.databaseImage);
    EXPECT_EQ(rig.window.refreshes, 0);
}

// A read that fails at any step leaves the image as it was and the window
// unrefreshed, whatever it had received before.
TEST(ReadDevice, FailurePartWayChangesNothing) {
    struct Case { const char* name; sim::Faults faults; const char* message; };
    sim::Faults silentAtModel;
    silentAtModel.silentFromRequest = 4;  // connect, config, database, model record
    sim::Faults lostByteEachAnswer;
    lostByteEachAnswer.loseByteAt = 30;
    sim::Faults vanishAtFirmware;
    vanishAtFirmware.vanishAfterRequests = 4;
    const Case cases[] = {
        {"silent at the model record", silentAtModel, "Transmit Error!"},
        {"lost byte in the config block", lostByteEachAnswer, "Read Error! Htag = 130"},
        {"unit gone before the firmware version", vanishAtFirmware, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DeviceLinkRig rig(c.faults);
        rig.image.buildStartupImage();
        rig.image.setConfigByte(cfg::kLedMode, 3);
        const UnitImage before = rig.image;

        rig.transfer.ReadDevice();
        expectReadFailedChangingNothing(rig, before, c.message);
    }
}

} // namespace
} // namespace nv::test
