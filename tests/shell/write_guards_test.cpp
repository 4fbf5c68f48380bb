// What a Write sends is what the window shows, it never reaches a unit the
// tool must not program, and closing the window waits for a transfer's end:
// the real window, headless, against the simulated unit behind COM 1.

#include "config/editing_messages.h"
#include "config/editing_rules.h"
#include "link/block_transfer.h"
#include "link/connection_attempts.h"
#include "shell/key_pages.h"
#include "widgets/memo_edit.h"
#include "named_control.h"
#include "unit_window_fixture.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QSignalSpy>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <string>
#include <vector>

namespace nv::test {
namespace {

class WriteGuards : public UnitWindowFixture {
protected:
    // The keys and settings the unit holds, decoded as a Read would.
    UnitImage unitHolds() {
        UnitImage held;
        const auto database = unitBytes(kDatabaseAddress, kBlockSize);
        std::copy(database.begin(), database.end(), held.databaseImage.begin());
        held.loadKeysFromDatabase();
        return held;
    }
    void transferData() { named<QToolButton>(*window, "SpeedButton6")->click(); }
    // A field entered and typed in as a user would, left holding the focus.
    void typeInto(QWidget* field, const char* text) {
        field->setFocus(Qt::OtherFocusReason);
        QTest::keyClicks(field, text);
    }
    // Any edit, so closing asks about it.
    void editSomething() {
        QComboBox* type = window->keyPages().cboFunBit[5];
        type->setCurrentIndex((type->currentIndex() + 1) % type->count());
        window->runClick(type);
    }
};

TEST_F(WriteGuards, TheFieldBeingEditedGoesToTheUnitAndKeepsTheFocus) {
    startUnit();
    link(*window);
    prompter.clear();
    QLineEdit* capcode = window->keyPages().edtAddr[1];
    typeInto(capcode, "1000000");
    transferData();
    EXPECT_EQ(prompter.texts(), std::vector<std::string>{msg::kTransmitSuccess});
    EXPECT_EQ(capcodeText(unitHolds(), 1), "1000000");
    EXPECT_EQ(window->focusWidget(), capcode);
    EXPECT_EQ(capcode->text(), "1000000");

    // A message typed after ticking Canned, written with F4 from the menu.
    window->setBoxChecked(window->keyPages().chkCan[2], true);
    MemoEdit* memo = window->keyPages().memCanMsg[2];
    typeInto(memo, "12345");
    prompter.clear();
    named<QAction>(*window, "Write1")->trigger();
    EXPECT_EQ(prompter.texts(), std::vector<std::string>{msg::kTransmitSuccess});
    const UnitImage held = unitHolds();
    EXPECT_EQ(messageLengthByte(held, 2), 5);
    EXPECT_EQ(slotText(held, 2), "12345");
    EXPECT_EQ(window->focusWidget(), memo);
}

TEST_F(WriteGuards, AValueTheFieldRefusesStopsTheWriteWithItsOwnMessage) {
    startUnit();
    QLineEdit* capcode = window->keyPages().edtAddr[1];
    typeInto(capcode, "5");
    transferData();
    EXPECT_EQ(prompter.texts(), std::vector<std::string>{kCapcodeRangeMessage});
    EXPECT_EQ(requestCount(), 0u);
    EXPECT_EQ(window->focusWidget(), capcode);
}

TEST_F(WriteGuards, AnNv800IsNeverWrittenWithOrWithoutLink) {
    sim::Faults nv800;
    nv800.oldModel = true;
    startUnit(nv800);
    const auto databaseBefore = unitBytes(kDatabaseAddress, kBlockSize);
    const auto recordBefore = unitBytes(kModelRecordAddress, kModelRecordSize);

    // From a fresh start, without Link.
    transferData();
    EXPECT_EQ(prompter.texts(), (std::vector<std::string>{msg::kOldModel, msg::kOldModelNotWritten}));
    EXPECT_TRUE(window->isVisible());

    // Link finds it, the user keeps the window for their edits; the toolbar
    // button, never disabled, refuses at once.
    editSomething();
    prompter.clear();
    prompter.boxAnswers = {BoxResult::Ok, BoxResult::Cancel};
    link(*window);
    ASSERT_TRUE(window->isVisible());
    ASSERT_EQ(prompter.texts().front(), msg::kOldModel);
    EXPECT_FALSE(named<QAction>(*window, "Write1")->isEnabled());
    prompter.clear();
    const unsigned requestsBefore = requestCount();
    transferData();
    EXPECT_EQ(prompter.texts(), std::vector<std::string>{msg::kOldModelNotWritten});
    EXPECT_EQ(requestCount(), requestsBefore);

    EXPECT_EQ(unitBytes(kDatabaseAddress, kBlockSize), databaseBefore);
    EXPECT_EQ(unitBytes(kModelRecordAddress, kModelRecordSize), recordBefore);
}

TEST_F(WriteGuards, AnotherModelWithoutLinkIsWrittenOnlyWhenTheUserSaysYes) {
    sim::Faults other;
    other.modelName = "NV830X";
    startUnit(other);
    const auto databaseBefore = unitBytes(kDatabaseAddress, kBlockSize);
    prompter.boxAnswers = {BoxResult::Ok, BoxResult::No};
    transferData();
    ASSERT_EQ(prompter.texts().size(), 2u);
    EXPECT_EQ(prompter.texts()[0], std::string(msg::kWrongModelPrefix) + "NV830X");
    EXPECT_EQ(prompter.boxes[1].buttons, BoxButtons::YesNoDefaultNo);
    EXPECT_EQ(unitBytes(kDatabaseAddress, kBlockSize), databaseBefore);

    prompter.clear();
    prompter.boxAnswers = {BoxResult::Ok, BoxResult::Yes};
    transferData();
    EXPECT_EQ(prompter.texts().back(), msg::kTransmitSuccess);
}

TEST_F(WriteGuards, ClosingDuringAWriteWaitsForItsResultThenAsksAboutEdits) {
    sim::Faults refusedBlock;
    refusedBlock.answerDelayMs = 20;
    refusedBlock.rejectCommand = cmd::kWrite;
    startUnit(refusedBlock);
    editSomething();
    bool closedAtOnce = true;
    QString statusMeanwhile;
    std::size_t boxesMeanwhile = 99;
    QTimer::singleShot(0, window.get(), [&] {
        closedAtOnce = window->close();
        statusMeanwhile = window->statusText();
        boxesMeanwhile = prompter.boxes.size();
    });
    transferData();
    EXPECT_FALSE(closedAtOnce);
    EXPECT_EQ(statusMeanwhile, QString::fromLatin1(TForm1::kClosingAfterTransfer));
    EXPECT_EQ(boxesMeanwhile, 0u);
    // The Write's own result first, then the question; Discard lets it close.
    const auto texts = prompter.texts();
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0], msg::kWriteFailedAfterErase);
    EXPECT_EQ(texts[1].rfind("Save the changes to", 0), 0u) << texts[1];
    EXPECT_FALSE(window->isVisible());
}

TEST_F(WriteGuards, ClosingDuringTheLinkAttemptsWaitsForThem) {
    sim::Faults silent;
    silent.silent = true;
    openWindowOnSimulatedUnit(silent);
    bool closedAtOnce = true;
    QTimer::singleShot(0, window.get(), [&] { closedAtOnce = window->close(); });
    named<QPushButton>(*window, "btnLink")->click();
    EXPECT_FALSE(closedAtOnce);
    EXPECT_EQ(prompter.texts(), std::vector<std::string>{msg::kConnectionFail});
    EXPECT_FALSE(window->isVisible());
}

// Every command of the window, pressed while a Write waits for the unit:
// those that would touch the port or the image are refused, the dialogs and
// the modes run, and Exit's close waits for the Write's result. Nothing
// reaches the unit but the Write.
TEST_F(WriteGuards, EveryCommandDuringAWriteKeepsItsRule) {
    struct Row {
        const char* action;
        QKeySequence key;
        const char* handler;
        bool runs;
    };
    const Row rows[] = {
        {"Open1", QKeySequence::Open, "Open1Click", false},
        {"Save1", QKeySequence::Save, "Save1Click", false},
        {"Restoreallfactorysettings1", {}, "Restoreallfactorysettings1Click", false},
        {"Open2", {}, "Open2Click", true},
        {"SetCapcode1", {}, "SetCapcode1Click", true},
        {"Write1", Qt::Key_F4, "Write1Click", false},
        {"Read1", Qt::Key_F3, "Read1Click", false},
        {"SerialPorts1", {}, "SerialPorts1Click", true},
        {"NormalMode1", {}, "NormalMode1Click", true},
        {"S29Mode1", {}, "S29Mode1Click", true},
        {"System2", {}, "System2Click", true},
        {"About1", {}, "About1Click", true},
        {"UserGuide1", Qt::Key_F1, "UserGuide1Click", true},
        {"SpeedButton3Action", {}, "Open1Click", false},
        {"SpeedButton4Action", {}, "Save1Click", false},
        {"SpeedButton6Action", {}, "Write1Click", false},
        {"SpeedButton5Action", {}, "Read1Click", false},
        {"btResetAction", {}, "btResetClick", false},
        {"btnLinkAction", Qt::CTRL | Qt::Key_L, "btnLinkClick", false},
        {"Exit1", {}, "Exit1Click", true},
    };
    sim::Faults slow;
    slow.answerDelayMs = 20;
    startUnit(slow);
    transferData();  // identifies the unit first
    unsigned before = requestCount();
    transferData();
    const unsigned plainWrite = requestCount() - before;

    // The dialogs the commands that run open are closed as soon as they show.
    QTimer closer;
    QObject::connect(&closer, &QTimer::timeout, [] {
        if (auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget())) dialog->reject();
    });
    closer.start(5);
    prompter.clear();
    QSignalSpy ran(window.get(), &TForm1::commandStarted);
    bool visibleAfterExit = false;
    QTimer::singleShot(0, window.get(), [&] {
        ran.clear();
        for (const Row& row : rows) {
            SCOPED_TRACE(row.action);
            QAction* action = named<QAction>(*window, row.action);
            ASSERT_NE(action, nullptr);
            EXPECT_EQ(action->shortcut(), row.key);
            // The rule is the gate's, not the greyed item's.
            action->setEnabled(true);
            action->trigger();
        }
        visibleAfterExit = window->isVisible();
    });
    before = requestCount();
    transferData();
    closer.stop();

    std::vector<std::string> expected;
    for (const Row& row : rows)
        if (row.runs) expected.push_back(row.handler);
    std::vector<std::string> started;
    for (const auto& call : ran) started.push_back(call.at(0).toString().toStdString());
    EXPECT_EQ(started, expected);
    EXPECT_EQ(requestCount() - before, plainWrite);
    EXPECT_EQ(prompter.texts().back(), msg::kTransmitSuccess);
    EXPECT_TRUE(visibleAfterExit);
    EXPECT_FALSE(window->isVisible());
}

} // namespace
} // namespace nv::test
