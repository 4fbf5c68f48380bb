// Link, Write, Read and Reset through the real window, headless, against the
// simulated unit on a pseudo-terminal behind COM 1.

#include "synth/gui/system_page_editor.h"
#include "shell/key_pages.h"
#include "link/block_transfer.h"
#include "link/connection_attempts.h"
#include "widgets/memo_edit.h"
#include "shell/window_ui_hooks.h"
#include "sim/factory_memory.h"
#include "sim/pty_server.h"
#include "support/device_rig.h"
#include "named_control.h"
#include "unit_window_fixture.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <numeric>
#include <thread>

namespace nv::test {
namespace {

// What every editing control of a window shows, by control name.
std::map<std::string, std::string> controlValues(const QWidget& window) {
    // Values are keyed by object name alone, so if two controls of different kinds shared a name,
    // the one read last would win; memos are read after check boxes, which come after combo boxes
    // and line edits.
    std::map<std::string, std::string> values;
    // Unnamed widgets and Qt's own helper children (names starting with qt_) are skipped, as are
    // cboComPort and Edit1, so comparisons between windows or between moments ignore those two
    // controls.
    const auto named = [](const QObject* o) {
        const QString n = o->objectName();
        return !n.isEmpty() && !n.startsWith(QLatin1String("qt_")) && n != QLatin1String("cboComPort") &&
               n != QLatin1String("Edit1");
    };
    for (const QLineEdit* e : window.findChildren<QLineEdit*>())
        if (named(e)) values[e->objectName().toStdString()] = e->text().toStdString();
    // A combo box is recorded by its selected index as a decimal string, so the map compares
    // positions in the list rather than shown texts.
    for (const QComboBox* c : window.findChildren<QComboBox*>())
        if (named(c)) values[c->objectName().toStdString()] = std::to_string(c->currentIndex());
    for (const QCheckBox* c : window.findChildren<QCheckBox*>())
        if (named(c)) values[c->objectName().toStdString()] = c->isChecked() ? "checked" : "unchecked";
    for (const MemoEdit* m : window.findChildren<MemoEdit*>())
        if (named(m)) values[m->objectName().toStdString()] = m->text().toStdString();
    return values;
}

using DeviceCommands = UnitWindowFixture;

// Before any Link, the menu commands and Reset are off, while the toolbar's Read and Transfer
// buttons stay usable; later tests show each of them running its own identification before it
// transfers.
TEST_F(DeviceCommands, CommandsStartDisabledWhileTheToolbarButtonsStayActive) {
    EXPECT_FALSE(named<QAction>(*window, "Write1")->isEnabled());
    EXPECT_FALSE(named<QAction>(*window, "Read1")->isEnabled());
    EXPECT_FALSE(named<QPushButton>(*window, "btReset")->isEnabled());
    EXPECT_TRUE(named<QToolButton>(*window, "SpeedButton5")->isEnabled());
    EXPECT_TRUE(named<QToolButton>(*window, "SpeedButton6")->isEnabled());
}

TEST_F(DeviceCommands, LinkFindsTheUnitAndEnablesReadAndWrite) {
    startUnit();
    link(*window);
    EXPECT_EQ(prompter.texts(), std::vector<std::string>{msg::kConnectionSuccess});
    EXPECT_TRUE(named<QAction>(*window, "Write1")->isEnabled());
    EXPECT_TRUE(named<QAction>(*window, "Read1")->isEnabled());
    // The version label is filled during identification; the expected text matches what the
    // simulated unit is set up to report.
    EXPECT_EQ(named<QLabel>(*window, "lblVersion")->text(), "1.05");
    // Link only identifies the unit and then closes the port, so later commands must open it
    // again.
    EXPECT_FALSE(window->commPort().IsOpen());
    EXPECT_EQ(window->statusText(), " Ready");
}

// After a Write the port stays open for Reset; a unit restarted behind the
// same COM entry meanwhile must be found by the next Link at once.
TEST_F(DeviceCommands, LinkAfterTheUnitRestartedBehindTheSamePortFindsItAtOnce) {
    startUnit();
    link(*window);
    named<QAction>(*window, "Write1")->trigger();
    ASSERT_EQ(prompter.texts().back(), msg::kTransmitSuccess);
    ASSERT_TRUE(window->commPort().IsOpen());

    // Destroying the server ends the pseudo-terminal behind the window's still-open port.
    server.reset();  // the unit goes away: its pseudo-terminal closes
    // The old COM1 entry is removed so that startUnit can create it again for the new
    // pseudo-terminal.
    std::filesystem::remove(portsFolder() / "COM1");
    startUnit();
    // Clearing here leaves only the second Link's messages to compare.
    prompter.clear();
    link(*window);
    EXPECT_EQ(prompter.texts(), std::vector<std::string>{msg::kConnectionSuccess});
}

TEST_F(DeviceCommands, LinkToAnUnprogrammedUnitPassesIdentification) {
    // blank=true starts the simulated unit unprogrammed; identification still counts it as
    // connected.
    startUnit({}, /*blank=*/true);
    link(*window);
    EXPECT_EQ(prompter.texts(), std::vector<std::string>{msg::kConnectionSuccess});
    EXPECT_TRUE(named<QAction>(*window, "Read1")->isEnabled());
}

TEST_F(DeviceCommands, LinkToAUnitThatFailsIdentificationLeavesReadDisabled) {
    struct Case { const char* name; sim::Faults faults; std::vector<std::string> messages; bool write; };
    sim::Faults badSum;
    badSum.badConfigSum = true;
    sim::Faults otherModel;
    otherModel.modelName = "NV830X";
    sim::Faults silent;
    silent.silent = true;
    // Each row gives the faults, the exact messages expected in order, and whether Write stays
    // enabled. A bad sum or a foreign model still leaves Write on after the initiation failure,
    // while a silent unit gives only the connection failure and leaves Write off.
    const Case cases[] = {
        {"bad sum", badSum, {msg::kEepromDataError, msg::kInitiationFail}, true},
        {"other model", otherModel, {"This model is not NV820Dizi. This model is NV830X", msg::kInitiationFail}, true},
        {"never answers", silent, {msg::kConnectionFail}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        prompter.clear();
        // Each case opens a window on a unit with that case's faults, and the prompter was cleared
        // first, so the messages of one case do not carry into the next.
        openWindowOnSimulatedUnit(c.faults);
        link(*window);
        EXPECT_EQ(prompter.texts(), c.messages);
        EXPECT_FALSE(named<QAction>(*window, "Read1")->isEnabled());
        EXPECT_EQ(named<QAction>(*window, "Write1")->isEnabled(), c.write);
        // Whichever way identification fails, the port ends closed.
        EXPECT_FALSE(window->commPort().IsOpen());
    }
}

TEST_F(DeviceCommands, WrittenValuesComeBackIntoAFreshWindowAndResetFollows) {
    startUnit();
    link(*window);
    // Keys and configuration edited as a user would.
    window->keyPages().edtAddr[3]->setFocus(Qt::OtherFocusReason);
    // Index 3 of edtAddr is the control named edtAddr4 (names count from one), which is why the
    // snapshot below is checked under that name.
    QTest::keyClicks(window->keyPages().edtAddr[3], "1654321");
    // Moving the focus away lets the field's leave handling take in the typed capcode before
    // anything reads it.
    window->parkFocus();
    window->keyPages().cboType[1]->setCurrentIndex(1);
    // setCurrentIndex alone is not treated as a user's choice here; runClick follows each one so
    // that the window's handler for that control runs.
    window->runClick(window->keyPages().cboType[1]);
    window->keyPages().cboFunBit[18]->setCurrentIndex(3);
    window->runClick(window->keyPages().cboFunBit[18]);
    named<QComboBox>(*window, "cboBaud")->setCurrentIndex(2);
    window->runClick(named<QComboBox>(*window, "cboBaud"));
    named<QComboBox>(*window, "cboLEDMode")->setCurrentIndex(0);
    window->runClick(named<QComboBox>(*window, "cboLEDMode"));
    // The last entry is chosen because any index differs from a default the test does not know.
    named<QComboBox>(*window, "cboHeartBeat")->setCurrentIndex(named<QComboBox>(*window, "cboHeartBeat")->count() - 1);
    window->runClick(named<QComboBox>(*window, "cboHeartBeat"));
    // Each box is flipped from whatever state it is in, so the check always records a real change.
    window->setBoxChecked(named<QCheckBox>(*window, "chkSTE"), !named<QCheckBox>(*window, "chkSTE")->isChecked());
    auto* waveOut = named<QCheckBox>(*window, "chkWaveOut");
    window->setBoxChecked(waveOut, !waveOut->isChecked());
    // Pending events are processed so that queued updates reach the controls before the snapshot.
    QCoreApplication::processEvents();
    const auto written = controlValues(*window);
    ASSERT_EQ(written.at("edtAddr4"), "1654321");

    named<QToolButton>(*window, "SpeedButton6")->click();  // "Transfer Data"
    // The Transfer button runs without a second Link: its connection message adds to the one from
    // the Link above.
    ASSERT_EQ(prompter.texts(), (std::vector<std::string>{msg::kConnectionSuccess, msg::kTransmitSuccess}));
    EXPECT_TRUE(named<QPushButton>(*window, "btReset")->isEnabled());
    EXPECT_TRUE(window->commPort().IsOpen());

    // What the unit stores: the settings, and a model record carrying the sum
    // of the whole 2048-byte block, 1844 bytes of it 0xFF.
    const auto& settings = window->image().workingConfig;
    const auto stored = unitBytes(kConfigAddress, kBlockSize);
    EXPECT_TRUE(std::equal(settings.begin(), settings.end(), stored.begin()));
    const unsigned s = std::accumulate(settings.begin(), settings.end(), 0u);
    const auto record = unitBytes(kModelRecordAddress, kModelRecordSize);
    // The 16-bit sum is stored low byte at 15, high byte at 16. For example, settings summing to
    // 1000 give (1000 + 470220) % 65536 = 12468, that is byte 15 = 0xB4 and byte 16 = 0x30.
    EXPECT_EQ(record.at(15) | (record.at(16) << 8), static_cast<int>((s + 1844u * 255u) % 65536u));

    // Reset uses the port the Write left open, and afterwards the button is disabled until another
    // Write.
    named<QPushButton>(*window, "btReset")->click();
    EXPECT_EQ(window->statusText(), QString::fromLatin1(msg::kResetSuccess));
    EXPECT_FALSE(named<QPushButton>(*window, "btReset")->isEnabled());
    // The reset text is no transfer to show progress of: the bar is empty.
    EXPECT_EQ(named<QProgressBar>(*window, "PB1")->value(), 0);

    // A fresh window reads it all back.
    window.reset();
    prompter.clear();
    // The new window shares the same prompter, so what it shows is still recorded.
    window = std::make_unique<TForm1>(prompter);
    show();
    shortenWaits(*window);
    // Read runs straight from the toolbar on a window that never ran Link, which is why only the
    // read message is expected.
    named<QToolButton>(*window, "SpeedButton5")->click();  // "Read Data "
    EXPECT_EQ(prompter.texts(), std::vector<std::string>{msg::kReadSuccess});
    const auto read = controlValues(*window);
    // Every control captured after editing must come back unchanged, except the two the filter
    // skips.
    for (const auto& [name, value] : written) EXPECT_EQ(read.at(name), value) << name;
    EXPECT_EQ(named<QLabel>(*window, "lblVersion")->text(), "1.05");
    EXPECT_FALSE(window->commPort().IsOpen());
}

TEST_F(DeviceCommands, CorruptedReadBackIsReportedWithThePortLeftOpen) {
    sim::Faults corrupt;
    corrupt.corruptReads = true;
    startUnit(corrupt);
    // The identification Write begins with reads the model record altered,
    // and the user writes all the same.
    prompter.boxAnswers = {BoxResult::Ok, BoxResult::Yes};
    // The two answers are consumed in order: OK dismisses the data-error box, and Yes is the
    // choice to write anyway.
    named<QToolButton>(*window, "SpeedButton6")->click();
    // identification: connect 0x81, two reads; then connect 0x84, erase 0x85,
    // configuration write 0x86 and its read-back 0x87; then what the unit may hold
    const std::vector<std::string> texts = prompter.texts();
    ASSERT_EQ(texts.size(), 4u);
    EXPECT_EQ(texts[0], msg::kEepromDataError);
    // Htag 135 is 0x87, the configuration read-back in the sequence above. The second text is not
    // checked here.
    EXPECT_EQ(std::vector(texts.begin() + 2, texts.end()),
              (std::vector<std::string>{"Read Error! Htag = 135", msg::kConfigReadBackDiffers}));
    // A failed verification leaves the port open and Write enabled, but Reset stays off because
    // the Write did not complete.
    EXPECT_TRUE(window->commPort().IsOpen());
    EXPECT_TRUE(named<QAction>(*window, "Write1")->isEnabled());
    EXPECT_FALSE(named<QPushButton>(*window, "btReset")->isEnabled());
}

TEST_F(DeviceCommands, DiziModelZeroIsWarnedBeforeReadSuccess) {
    sim::Faults zero;
    zero.diziModelZero = true;
    startUnit(zero);
    named<QToolButton>(*window, "SpeedButton5")->click();
    // The model warning must come before the read message, and both are shown.
    ASSERT_EQ(prompter.boxes.size(), 2u);
    EXPECT_EQ(prompter.boxes[0].text, "This model is not NV820 Zeda. This model is NV820. \n");
    EXPECT_EQ(prompter.boxes[0].icon, BoxIcon::Exclamation);
    EXPECT_EQ(prompter.boxes[1].text, msg::kReadSuccess);
    EXPECT_TRUE(named<QAction>(*window, "Read1")->isEnabled());
}

TEST_F(DeviceCommands, BlankDatabaseIsNeitherWrittenNorVerified) {
    startUnit();
    // Filling the database with 0xFF and reloading the keys from it keeps the key pages consistent
    // with the blank image before the transfer.
    window->image().databaseImage.fill(0xFF);
    window->image().loadKeysFromDatabase();
    named<QToolButton>(*window, "SpeedButton6")->click();
    EXPECT_EQ(prompter.texts(), std::vector<std::string>{msg::kTransmitSuccess});
    // identification (connect, three reads); connect, erase, two writes, two read-backs
    EXPECT_EQ(requestCount(), 10u);
    // The unit's database block stays all 0xFF, as the erase leaves it.
    EXPECT_EQ(unitBytes(kDatabaseAddress, kBlockSize), std::vector<Byte>(kBlockSize, 0xFF));
}

TEST_F(DeviceCommands, FileCommandsWaitWhileAWriteWaitsForTheUnit) {
    sim::Faults slow;
    // A 20 ms delay on each answer keeps the Write waiting long enough for the queued clicks to
    // land during it.
    slow.answerDelayMs = 20;
    startUnit(slow);
    const auto configBefore = window->image().workingConfig;
    // Pressed during the Write's first wait for the unit, as a user could.
    QTimer::singleShot(0, window.get(), [this] {
        named<QToolButton>(*window, "SpeedButton3")->click();  // Open
        named<QToolButton>(*window, "SpeedButton4")->click();  // Save
        named<QAction>(*window, "Restoreallfactorysettings1")->trigger();
    });
    named<QToolButton>(*window, "SpeedButton6")->click();
    // None of the three commands opened a dialog or changed the settings while the transfer ran.
    EXPECT_TRUE(prompter.dialogs.empty());
    EXPECT_EQ(prompter.texts(), std::vector<std::string>{msg::kTransmitSuccess});
    // Nothing changed but the firmware version the identification before the Write read.
    auto configAfter = window->image().workingConfig;
    // Identification rewrites the two firmware version bytes, so they are copied back before the
    // whole configuration is compared.
    configAfter[cfg::kFirmwareMajor] = configBefore[cfg::kFirmwareMajor];
    configAfter[cfg::kFirmwareMinor] = configBefore[cfg::kFirmwareMinor];
    EXPECT_EQ(configAfter, configBefore);
    // What the unit holds belongs together: its model record sums its configuration.
    const auto unitConfig = unitBytes(kConfigAddress, kBlockSize);
    const auto model = unitBytes(kModelRecordAddress, kModelRecordSize);
    // The full block is read here, so its 0xFF padding is already in the sum and, unlike the check
    // in the Write test, no 0xFF term is added.
    const unsigned sum = std::accumulate(unitConfig.begin(), unitConfig.end(), 0u) % 65536u;
    EXPECT_EQ(model[15] | (model[16] << 8), static_cast<int>(sum));

    named<QToolButton>(*window, "SpeedButton3")->click();  // once the transfer has ended, Open runs again
    // Exactly one dialog proves the earlier Open press was dropped, not queued.
    EXPECT_EQ(prompter.dialogs.size(), 1u);
}

TEST_F(DeviceCommands, RefusedEraseSaysTheUnitMayBeErased) {
    sim::Faults refuse;
    // Only the erase command is refused, so identification and the connect step succeed before the
    // failure.
    refuse.rejectCommand = cmd::kErase;
    startUnit(refuse);
    named<QToolButton>(*window, "SpeedButton6")->click();
    ASSERT_EQ(prompter.texts(), std::vector<std::string>{msg::kEraseFailed});
    EXPECT_EQ(prompter.boxes[0].caption, "NV820 Zeda");
    EXPECT_EQ(prompter.boxes[0].icon, BoxIcon::Exclamation);
    EXPECT_EQ(window->statusText().toStdString(), msg::kWriteFailedStatus);
    EXPECT_TRUE(named<QAction>(*window, "Write1")->isEnabled());
    EXPECT_FALSE(named<QPushButton>(*window, "btReset")->isEnabled());
    // The failure leaves the progress bar at zero, not where the transfer stopped.
    EXPECT_EQ(named<QProgressBar>(*window, "PB1")->value(), 0);
}

TEST_F(DeviceCommands, ReadFromAnErasedUnitKeepsTheWindow) {
    startUnit({}, /*blank=*/true);
    // A distinctive capcode and a hand-set version are put in place so that any overwrite by the
    // Read would show in the comparisons below.
    window->keyPages().edtAddr[0]->setText("1111111");
    named<QLabel>(*window, "lblVersion")->setText("1.02");
    const auto before = controlValues(*window);
    named<QToolButton>(*window, "SpeedButton5")->click();
    EXPECT_EQ(prompter.texts(), std::vector<std::string>{msg::kNoConfiguration});
    // When the unit has no configuration, nothing in the window is changed.
    EXPECT_EQ(controlValues(*window), before);
    EXPECT_EQ(named<QLabel>(*window, "lblVersion")->text(), "1.02");
    EXPECT_EQ(window->statusText(), " Ready");
    EXPECT_TRUE(named<QAction>(*window, "Read1")->isEnabled());
}

TEST_F(DeviceCommands, ReadFromAMissingUnitSaysSoAndKeepsTheWindow) {
    window->keyPages().edtAddr[0]->setText("1111111");
    const auto before = controlValues(*window);
    // The ports folder maps COM names to device paths; a link to a path that does not exist makes
    // the open fail before any unit is contacted.
    std::filesystem::create_symlink("/nonexistent/tty", portsFolder() / "COM1");
    named<QToolButton>(*window, "SpeedButton5")->click();
    // Why the port did not open; no board was looked for.
    EXPECT_EQ(prompter.texts(),
              std::vector<std::string>{std::string(msg::kOpenPortInUse) +
                                       "\n\nCOM 1: the ports-folder link leads nowhere (/nonexistent/tty)"});
    // When the port does not open, the controls and the status line are left as they were.
    EXPECT_EQ(controlValues(*window), before);
    EXPECT_EQ(window->statusText(), " Ready");
}

} // namespace
} // namespace nv::test
