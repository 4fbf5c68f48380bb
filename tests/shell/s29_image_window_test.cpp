// S29 Mode through the real window, headless: an image file opened with the
// File menu's Open and programmed by Write into the simulated unit behind COM 1.

#include "link/block_transfer.h"
#include "link/connection_attempts.h"
#include "link/image_programming.h"
#include "shell/window_ui_hooks.h"
#include "sim/factory_memory.h"
#include "sim/pty_server.h"
#include "support/device_rig.h"
#include "support/s_records.h"
#include "named_control.h"
#include "unit_window_fixture.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

namespace nv::test {
namespace {

class S29ImageWindow : public UnitWindowFixture {
protected:
    void SetUp() override {
        UnitWindowFixture::SetUp();
        startUnit();
        // The Connection dialog enables Write, then gives the focus back.
        link(*window);
        ASSERT_TRUE(named<QAction>(*window, "Write1")->isEnabled());
        prompter.clear();
        window->switchToS29Mode();
        ASSERT_EQ(window->programMode(), ProgramMode::S29);
    }

    std::string imageFile(const std::string& text) {
        const auto path = config.path() / "board.s29";
        std::ofstream(path, std::ios::binary) << text;
        return path.string();
    }
    // File > Open, answering the dialog with path (or cancelling it).
    void open(std::optional<std::string> path) {
        prompter.fileAnswers.push_back(std::move(path));
        named<QAction>(*window, "Open2")->trigger();
    }
};

TEST_F(S29ImageWindow, OpenedImageIsProgrammedAndNormalModeWritesTheConfigurationAgain) {
    const std::string path = imageFile(
        imageFileText({s2Record(0xE0000, {0xDE, 0xAD, 0xBE, 0xEF}), s2Record(0xE4000, {0x5A})}, "\r\n"));
    open(path);

    ASSERT_EQ(prompter.dialogs.size(), 1u);
    EXPECT_EQ(prompter.dialogs[0].request.initialFolder, window->startFolder());
    EXPECT_TRUE(prompter.dialogs[0].request.mustExist);
    EXPECT_EQ(named<QLabel>(*window, "lblFilename")->text().toStdString(), path);
    EXPECT_TRUE(prompter.boxes.empty());
    EXPECT_EQ(window->s29Image().ImageByteCount, 5u);

    named<QAction>(*window, "Write1")->trigger();

    EXPECT_EQ(prompter.texts(), std::vector<std::string>{msg::kTransmitSuccess});
    const S29Image& image = window->s29Image().bytes;
    EXPECT_EQ(unitBytes(kS29ImageAddress, kS29ImageSize), std::vector<Byte>(image.begin(), image.end()));
    EXPECT_EQ(unitBytes(0xE0000, 4), (std::vector<Byte>{0xDE, 0xAD, 0xBE, 0xEF}));
    EXPECT_FALSE(window->commPort().IsOpen());
    EXPECT_TRUE(named<QAction>(*window, "Write1")->isEnabled());
    EXPECT_FALSE(named<QPushButton>(*window, "btReset")->isEnabled());
    EXPECT_EQ(window->statusText(), " Ready");

    // Back in Normal Mode, Write sends the configuration, not the image.
    named<QAction>(*window, "NormalMode1")->trigger();
    ASSERT_EQ(window->programMode(), ProgramMode::Normal);
    prompter.clear();
    named<QAction>(*window, "Write1")->trigger();
    EXPECT_EQ(prompter.texts(), std::vector<std::string>{msg::kTransmitSuccess});
    const auto& settings = window->image().workingConfig;
    const auto stored = unitBytes(kConfigAddress, kBlockSize);
    EXPECT_TRUE(std::equal(settings.begin(), settings.end(), stored.begin()));
}

TEST_F(S29ImageWindow, CancelledOpenKeepsTheImageButWriteAsksForAFile) {
    open(imageFile(imageFileText({s2Record(0xE0000, {1, 2, 3})})));
    ASSERT_FALSE(named<QLabel>(*window, "lblFilename")->text().isEmpty());
    const ProgramImage loaded = window->s29Image();

    open(std::nullopt);
    EXPECT_TRUE(named<QLabel>(*window, "lblFilename")->text().isEmpty());
    EXPECT_EQ(window->s29Image().bytes, loaded.bytes);

    const unsigned before = requestCount();
    named<QAction>(*window, "Write1")->trigger();
    EXPECT_EQ(prompter.texts(), std::vector<std::string>{msg::kOpenFileFirst});
    EXPECT_EQ(requestCount(), before);
    EXPECT_EQ(unitBytes(0xEFE00, 2), (std::vector<Byte>{0x01, 0x05}));
    EXPECT_TRUE(named<QAction>(*window, "Write1")->isEnabled());
}

// The table file's Open narrows the shared dialog to table files; an image
// file must still be offered after it.
TEST_F(S29ImageWindow, OpenOffersImageFilesAfterATableFileOpen) {
    named<QAction>(*window, "Open1")->trigger();  // cancelled
    open(std::nullopt);
    ASSERT_EQ(prompter.dialogs.size(), 2u);
    const std::vector<FileFilter> filters = parseFileFilter(prompter.dialogs[1].request.filter);
    ASSERT_EQ(filters.size(), 3u);
    EXPECT_EQ(filters.front().patterns, "*.s29;*.S29");
    // The usual S-record names next, before all files.
    EXPECT_TRUE(filters[1].patterns.starts_with("*.srec;*.s28;*.s37;*.mot")) << filters[1].patterns;
    EXPECT_EQ(filters.back().patterns, "*.*");
}

TEST_F(S29ImageWindow, FileThatCannotBeReadIsAFileErrorAndLeavesNoName) {
    open((config.path() / "missing.s29").string());
    ASSERT_EQ(prompter.boxes.size(), 1u);
    EXPECT_EQ(prompter.boxes[0].text, "Can't perform one of the following file operations: Open, Seek, Read, Close.");
    EXPECT_EQ(prompter.boxes[0].caption, "File Error");
    EXPECT_EQ(prompter.boxes[0].buttons, BoxButtons::OkCancel);
    EXPECT_TRUE(named<QLabel>(*window, "lblFilename")->text().isEmpty());
}

// Writing it would erase the unit's image area, firmware version included,
// and program nothing but the sum.
TEST_F(S29ImageWindow, AFileWithoutDataIsRefusedAndNeverReachesTheUnit) {
    open(imageFile(imageFileText({s2Record(0xE0000, {1, 2, 3})}, "\r")));  // carriage returns only
    ASSERT_EQ(prompter.boxes.size(), 1u);
    EXPECT_EQ(prompter.boxes[0].text, kImageWithoutData);
    EXPECT_EQ(prompter.boxes[0].icon, BoxIcon::Warning);
    EXPECT_TRUE(named<QLabel>(*window, "lblFilename")->text().isEmpty());

    prompter.clear();
    const unsigned before = requestCount();
    named<QAction>(*window, "Write1")->trigger();
    EXPECT_EQ(prompter.texts(), std::vector<std::string>{msg::kOpenFileFirst});
    EXPECT_EQ(requestCount(), before);
    EXPECT_EQ(unitBytes(0xEFE00, 2), (std::vector<Byte>{0x01, 0x05}));
}

TEST_F(S29ImageWindow, RefusedEraseIsToldWithWhatTheUnitMayHold) {
    open(imageFile(imageFileText({s2Record(0xE0000, {1, 2, 3})})));
    server->withUnit([](sim::SimulatedUnit& u) { u.faults().rejectCommand = cmd::kErase; });
    prompter.clear();
    named<QAction>(*window, "Write1")->trigger();
    EXPECT_EQ(prompter.texts(), std::vector<std::string>{msg::kImageEraseFailed});
    EXPECT_EQ(window->statusText().toStdString(), msg::kWriteFailedStatus);
    EXPECT_TRUE(named<QAction>(*window, "Write1")->isEnabled());
}

TEST_F(S29ImageWindow, SkippedRecordsAreToldOnceAfterTheLoad) {
    const std::string path =
        imageFile(imageFileText({"S2140E0010000102", s2Record(0xE0000, {9}), s2Record(0x90000, {1, 2})}));
    open(path);
    ASSERT_EQ(prompter.boxes.size(), 1u);
    EXPECT_EQ(prompter.boxes[0].text, skippedRecordsText(2));
    EXPECT_EQ(prompter.boxes[0].icon, BoxIcon::Warning);
    // What could be stored is loaded, and the file is the one Write programs.
    EXPECT_EQ(window->s29Image().bytes[0], 9);
    EXPECT_EQ(named<QLabel>(*window, "lblFilename")->text().toStdString(), path);
}

// The loader takes the first line as the header; without one the first data
// record is lost, and the window says so as the command-line tool does.
TEST_F(S29ImageWindow, AFileWithoutItsHeaderLineIsLoadedWithTheCommandLineToolsWarning) {
    const std::string path =
        imageFile(s2Record(0xE0000, {7}) + "\r\n" + s2Record(0xE0010, {8}) + "\r\n" + kS8End + "\r\n");
    open(path);
    ASSERT_EQ(prompter.boxes.size(), 1u);
    EXPECT_EQ(prompter.boxes[0].text, std::string("board.s29: ") + kHeaderHoldsData + ".");
    EXPECT_EQ(prompter.boxes[0].icon, BoxIcon::Warning);
    EXPECT_EQ(window->s29Image().bytes[0], 0xFF);
    EXPECT_EQ(window->s29Image().bytes[0x10], 8);
    EXPECT_EQ(named<QLabel>(*window, "lblFilename")->text().toStdString(), path);

    // A single record without a header yields nothing: both are said.
    prompter.clear();
    open(imageFile(s2Record(0xE0000, {7}) + "\r\n"));
    ASSERT_EQ(prompter.boxes.size(), 1u);
    EXPECT_EQ(prompter.boxes[0].text,
              std::string(kImageWithoutData) + "\n\nboard.s29: " + kHeaderHoldsData + ".");
}

} // namespace
} // namespace nv::test
