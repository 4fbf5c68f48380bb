// The main window at work: control arrays, menus and toolbar, the status bar
// hosting the progress bar, the COM port choice, focus parking, and a
// start-up that survives an error.

#include "synth/gui/system_page_editor.h"
#include "shell/key_pages.h"
#include "widgets/memo_edit.h"
#include "shell/panel_status_bar.h"
#include "shell/tfrmcap.h"
#include "shell/window_ui_hooks.h"
#include "named_control.h"
#include "window_fixture.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>

#include <filesystem>
#include <unistd.h>

namespace nv::test {
namespace {

// Each test here gets a TForm1 with a RecordingPrompter that has been shown, exposed and made
// active by WindowFixture, so focus, keys and mouse moves reach it as they would for a user.
class Window : public WindowFixture {
protected:
    // Turns each recorded commandStarted emission into its first argument as a string, in emission
    // order. Tests can then compare the commands run against an exact list, and an empty spy gives
    // an empty vector.
    std::vector<std::string> commandsFrom(QSignalSpy& spy) {
        std::vector<std::string> out;
        for (const auto& args : spy) out.push_back(args.at(0).toString().toStdString());
        return out;
    }
};

// The key arrays are indexed by key number minus one: index 0 holds "edtAddr1" and index 18 holds
// "edtAddr19". Indices 19 to 49 are a null gap, and the two config-page capcode fields sit at 50
// and 51.
TEST_F(Window, ControlArraysHoldEachControlAtItsTag) {
    for (int i = 0; i < 19; ++i) {
        const std::string n = std::to_string(i + 1);
        EXPECT_EQ(window->keyPages().edtAddr[i], control<QLineEdit>(("edtAddr" + n).c_str())) << i;
        EXPECT_EQ(window->keyPages().cboType[i], control<QComboBox>(("cboType" + n).c_str())) << i;
        EXPECT_EQ(window->keyPages().cboFunBit[i], control<QComboBox>(("cboFunBit" + n).c_str())) << i;
        EXPECT_EQ(window->keyPages().chkCan[i], control<QCheckBox>(("chkCan" + n).c_str())) << i;
        EXPECT_EQ(window->keyPages().edtCanLen[i], control<QLineEdit>(("edtCanLen" + n).c_str())) << i;
        // The memos are only checked for non-null inside the loop because the eleventh one does
        // not follow the "memCanMsg" plus number pattern.
        ASSERT_NE(window->keyPages().memCanMsg[i], nullptr) << i;
    }
    // Index 10 holds the memo named "memCanMsg111", so slots follow the control's key index and
    // not the digits in its name.
    EXPECT_EQ(window->keyPages().memCanMsg[10]->objectName().toStdString(), "memCanMsg111");
    // "edtAddr51" lands at index 50 and "edtAddr52" at index 51, the same number-minus-one rule as
    // the key fields.
    EXPECT_EQ(window->keyPages().edtAddr[50], named<QLineEdit>(*window, "edtAddr51"));
    EXPECT_EQ(window->keyPages().edtAddr[51], named<QLineEdit>(*window, "edtAddr52"));
    // The gap slots exist but are null. The array is 52 long, so slots 19 to 49 are empty rather
    // than out of range.
    for (int i = 19; i < 50; ++i) EXPECT_EQ(window->keyPages().edtAddr[i], nullptr) << i;
    EXPECT_EQ(window->keyPages().cboType[19], nullptr);
    EXPECT_EQ(window->keyPages().memCanMsg[19], nullptr);
    EXPECT_EQ(window->keyPages().edtAddr.size(), 52);
    // Unlike the key arrays, the system page's label arrays are named from zero: "lblHexR0" sits
    // at index 0 and "lblHexR7" at index 7.
    EXPECT_EQ(window->systemPage().lblHexR.size(), 8);
    EXPECT_EQ(window->systemPage().lblReg.size(), 8);
    for (int i = 0; i < 8; ++i) {
        const std::string n = std::to_string(i);
        EXPECT_EQ(window->systemPage().lblHexR[i], control<QLabel>(("lblHexR" + n).c_str())) << i;
        EXPECT_EQ(window->systemPage().lblReg[i], control<QLabel>(("lblReg" + n).c_str())) << i;
    }
    // Anything addressed to an empty or missing slot does nothing.
    int touched = 0;
    // Index 8 is one past the end of the eight labels, 30 is a null slot in the gap, and 52 is one
    // past the end of edtAddr. with() must skip the callback in all three cases.
    window->systemPage().lblHexR.with(8, [&](QLabel&) { ++touched; });
    window->keyPages().edtAddr.with(30, [&](QLineEdit&) { ++touched; });
    window->keyPages().edtAddr.with(52, [&](QLineEdit&) { ++touched; });
    EXPECT_EQ(touched, 0);
}

// Both File menus (one per mode, the other hidden) have Alt+F: the shown one
// opens at every press, not every other one.
TEST_F(Window, AltFOpensTheShownFileMenuAtEveryPress) {
    // File1 is the File menu of the mode shown at start. File2 shares its title and mnemonic but
    // starts hidden.
    auto* file = named<QMenu>(*window, "File1");
    // Three presses in a row catch a menu that would open only on every other press.
    for (int press = 1; press <= 3; ++press) {
        SCOPED_TRACE(press);
        QTest::keyClick(window.get(), Qt::Key_F, Qt::AltModifier);
        ASSERT_TRUE(file->isVisible());
        // Both Escapes must bring the window back to its resting state, so that each press starts
        // from the same place as the first.
        QTest::keyClick(file, Qt::Key_Escape);
        QTest::keyClick(named<QMenuBar>(*window, "MainMenu1"), Qt::Key_Escape);  // and out of the menu bar
        EXPECT_FALSE(file->isVisible());
    }
    // The hidden twin must never be the menu that opens.
    EXPECT_FALSE(named<QMenu>(*window, "File2")->isVisible());
}

// Checks MainMenu1's seven bar entries in order, each menu's title and start visibility, then each
// item's caption, shortcut and states, and finally the contents of File1 and the visible part of
// System1.
TEST_F(Window, MenuBarHasItsMenusInOrderWithTheirStartStates) {
    struct MenuRow {
        const char* name;
        const char* title;
        bool visible;
    };
    // The first five bar entries in bar order. File2 is in the bar but its menu action is hidden.
    const MenuRow menus[] = {
        {"File1", "File(&F)", true}, {"File2", "File(&F)", false}, {"Page1", "&Page", true},
        {"ToFlash2", "P&rogram", true}, {"System1", "&System", true},
    };
    const QList<QAction*> bar = named<QMenuBar>(*window, "MainMenu1")->actions();
    // Five menus plus About1 and UserGuide1 make seven entries.
    ASSERT_EQ(bar.size(), 7);
    for (std::size_t i = 0; i < std::size(menus); ++i) {
        SCOPED_TRACE(menus[i].name);
        auto* menu = control<QMenu>(menus[i].name);
        ASSERT_NE(menu, nullptr);
        // A QMenu sits in a menu bar as its menuAction(), so position and visibility are read from
        // that action.
        EXPECT_EQ(bar[static_cast<int>(i)], menu->menuAction());
        EXPECT_EQ(menu->title().toStdString(), menus[i].title);
        EXPECT_EQ(menu->menuAction()->isVisible(), menus[i].visible);
    }
    EXPECT_EQ(bar[5], named<QAction>(*window, "About1"));
    EXPECT_EQ(named<QAction>(*window, "About1")->text().toStdString(), "&About");
    // About1 has no submenu, so clicking it in the bar runs it directly.
    EXPECT_EQ(named<QAction>(*window, "About1")->menu(), nullptr);
    // Beside About, not in the original bar: the user guide.
    EXPECT_EQ(bar[6], named<QAction>(*window, "UserGuide1"));
    EXPECT_EQ(named<QAction>(*window, "UserGuide1")->text().toStdString(), "&User Guide");
    EXPECT_EQ(named<QAction>(*window, "UserGuide1")->shortcut().toString().toStdString(), "F1");

    struct ItemRow {
        const char* name;
        const char* caption;
        const char* shortcut;
        bool visible, enabled, checked;
    };
    // A hidden action is also disabled in Qt: nothing can run it.
    const ItemRow items[] = {
        {"Open1", "Open(&O)", "Ctrl+O", true, true, false},
        {"Save1", "Save(&S)", "Ctrl+S", true, true, false},
        {"Restoreallfactorysettings1", "Restore all factory settings", "", false, false, false},
        {"Exit1", "Exit(&E)", "", true, true, false},
        {"Open2", "Open(&O)", "", true, true, false},
        {"SetCapcode1", "Initial Capcode", "", true, true, false},
        {"Write1", "Write", "F4", true, false, false},
        {"Read1", "Read", "F3", true, false, false},
        {"NormalMode1", "Normal Mode", "", false, false, true},
        {"S29Mode1", "S29 Mode", "", false, false, false},
        {"System2", "System", "", true, true, false},
    };
    // Items are found by name anywhere in the window, so this table does not depend on which menu
    // holds each item. The order of items within File1 is checked separately below.
    for (const auto& row : items) {
        SCOPED_TRACE(row.name);
        auto* item = control<QAction>(row.name);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->text().toStdString(), row.caption);
        // An empty expected shortcut means the action has no key sequence, since
        // QKeySequence::toString gives "" for an empty sequence.
        EXPECT_EQ(item->shortcut().toString().toStdString(), row.shortcut);
        EXPECT_EQ(item->isVisible(), row.visible);
        EXPECT_EQ(item->isEnabled(), row.enabled);
        EXPECT_EQ(item->isChecked(), row.checked);
    }

    // A separator is recorded as "-" so the expected list shows where it falls between Restore and
    // Exit.
    std::vector<std::string> fileItems;
    for (QAction* a : named<QMenu>(*window, "File1")->actions())
        fileItems.push_back(a->isSeparator() ? "-" : a->objectName().toStdString());
    EXPECT_EQ(fileItems, (std::vector<std::string>{"Open1", "Save1", "Restoreallfactorysettings1", "-", "Exit1"}));

    // Hidden actions are skipped, so exactly one visible entry, "System", must remain in System1.
    std::vector<std::string> systemShows;
    for (QAction* a : named<QMenu>(*window, "System1")->actions())
        if (a->isVisible()) systemShows.push_back(a->text().toStdString());
    EXPECT_EQ(systemShows, std::vector<std::string>{"System"});
}

// Builds a window without the fixture and never shows it, to check the state before start-up has
// run.
TEST(WindowBeforeShowing, SystemMenuAndProgressBarAreHiddenUntilShown) {
    RecordingPrompter prompter;
    TForm1 window(prompter);
    // The System menu is hidden until the first showing; the start-up test checks it turns visible
    // after show().
    EXPECT_FALSE(named<QMenu>(window, "System1")->menuAction()->isVisible());
    // Until the status bar has drawn, PB1 is hidden and not yet a child of StatusBar1, so it keeps
    // its design rectangle.
    EXPECT_TRUE(named<QProgressBar>(window, "PB1")->isHidden());
    EXPECT_NE(named<QProgressBar>(window, "PB1")->parentWidget(), named<nv::PanelStatusBar>(window, "StatusBar1"));
    EXPECT_EQ(named<QProgressBar>(window, "PB1")->geometry(), QRect(201, 8, 171, 17));
}

// Once the status bar has painted, PB1 is moved into it and laid over panel 0. It must follow the
// bar when the window is resized.
TEST_F(Window, ProgressBarCoversPanelZeroOnceTheStatusBarIsDrawn) {
    auto* bar = named<nv::PanelStatusBar>(*window, "StatusBar1");
    // The expected cover is panel 0's drawn rectangle with its width forced to 370, the width
    // panelWidth(0) reports.
    auto covering = [&] {
        const QRect r = bar->drawRect(0);
        return QRect(r.left(), r.top(), 370, r.height());
    };
    // QTRY_ polls because the move into the status bar happens on a paint, which comes some time
    // after show() returns.
    QTRY_VERIFY(named<QProgressBar>(*window, "PB1")->isVisible());
    EXPECT_EQ(named<QProgressBar>(*window, "PB1")->parentWidget(), bar);
    EXPECT_EQ(named<QProgressBar>(*window, "PB1")->geometry(), covering());
    EXPECT_EQ(bar->panelWidth(0), 370);
    EXPECT_EQ(bar->panelWidth(1), 100);

    // After a resize the bar is repainted, and PB1's place must be recomputed from the new
    // drawRect(0).
    window->resize(1000, 760);
    // Waits until the layout has given the status bar the window's full 1000 px before painting
    // it.
    QTRY_COMPARE(bar->width(), 1000);
    bar->repaint();
    EXPECT_EQ(named<QProgressBar>(*window, "PB1")->geometry(), covering());
    EXPECT_TRUE(named<QProgressBar>(*window, "PB1")->isVisible());
}

// Exercises the UiHooks interface through which device work reports back: status text, progress,
// message boxes and waits.
TEST_F(Window, UiHooksDriveStatusPanelProgressBarBoxesAndWaits) {
    UiHooks& hooks = window->uiHooks();
    // The text lands in panel 1 of the status bar, since panel 0 is covered by PB1.
    hooks.setStatusText(" Read ......");
    EXPECT_EQ(window->statusText().toStdString(), " Read ......");
    EXPECT_EQ(named<nv::PanelStatusBar>(*window, "StatusBar1")->panelText(1).toStdString(), " Read ......");

    // The maximum is set before the position so that 10 lies inside the range.
    hooks.setProgressMax(50);
    hooks.setProgressPosition(10);
    EXPECT_EQ(named<QProgressBar>(*window, "PB1")->value(), 10);
    hooks.advanceProgress(5);
    EXPECT_EQ(named<QProgressBar>(*window, "PB1")->value(), 15);
    // 15 + 100 would exceed 50, so the value is clamped to 50.
    hooks.advanceProgress(100);  // stops at the maximum instead of being refused
    EXPECT_EQ(named<QProgressBar>(*window, "PB1")->value(), 50);
    // In Qt a range of 0..0 draws a busy indicator, so the hook must keep minimum below maximum
    // for a zero maximum and still show 0.
    hooks.setProgressMax(0);  // the reset's empty range: an empty bar, never a busy one
    hooks.setProgressPosition(0);
    EXPECT_LT(named<QProgressBar>(*window, "PB1")->minimum(), named<QProgressBar>(*window, "PB1")->maximum());
    EXPECT_EQ(named<QProgressBar>(*window, "PB1")->value(), 0);

    // The recording prompter returns queued answers in order, so the first box returns Cancel.
    prompter.boxAnswers.push_back(BoxResult::Cancel);
    EXPECT_EQ(hooks.showBox("Transmit Error!", "NV820 Zeda", BoxIcon::Warning, BoxButtons::RetryCancel),
              BoxResult::Cancel);
    // showMessage is recorded as a second box with only an Ok button.
    hooks.showMessage("Transmit Success!");
    ASSERT_EQ(prompter.boxes.size(), 2u);
    EXPECT_EQ(prompter.boxes[0].caption, "NV820 Zeda");
    EXPECT_EQ(prompter.boxes[1].text, "Transmit Success!");
    EXPECT_EQ(prompter.boxes[1].buttons, BoxButtons::Ok);

    int slept = 0;
    // Swaps the real wait for a counter so the test does not block. 50 + 0 gives 50, so a zero
    // wait adds nothing.
    window->windowUiHooks().setSleeper([&](int ms) { slept += ms; });
    hooks.sleepMs(50);
    hooks.sleepMs(0);
    EXPECT_EQ(slept, 50);
}

// The toolbar buttons stay enabled and each emits commandStarted with its handler name, even
// though Write1 and Read1 start disabled.
TEST_F(Window, ToolbarButtonsRunTheCommandsEvenWhileTheMenuItemsAreDisabled) {
    struct ButtonRow {
        const char* name;
        int left;
        const char* tip;
        const char* handler;
    };
    // Buttons are 45 px wide and laid left to right at 0, 45, 90 and 135. The trailing space in
    // "Read Data " is compared exactly.
    const ButtonRow rows[] = {
        {"SpeedButton3", 0, "Open File", "Open1Click"},
        {"SpeedButton4", 45, "Save File", "Save1Click"},
        {"SpeedButton6", 90, "Transfer Data", "Write1Click"},
        {"SpeedButton5", 135, "Read Data ", "Read1Click"},
    };
    // Precondition: both menu items are disabled, so a button that only triggered those actions
    // would emit nothing.
    ASSERT_FALSE(named<QAction>(*window, "Write1")->isEnabled());
    ASSERT_FALSE(named<QAction>(*window, "Read1")->isEnabled());
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto* button = control<QToolButton>(row.name);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->geometry(), QRect(row.left, 2, 45, 23));
        EXPECT_EQ(button->toolTip().toStdString(), row.tip);
        EXPECT_TRUE(button->autoRaise());
        EXPECT_FALSE(button->icon().isNull());
        EXPECT_EQ(button->iconSize(), QSize(16, 16));
        EXPECT_TRUE(button->isEnabled());
        // A fresh spy for each button, so each click must give exactly one command.
        QSignalSpy spy(window.get(), &TForm1::commandStarted);
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(commandsFrom(spy), std::vector<std::string>{row.handler});
    }
}

// A menu item over a toolbar button opens a modal dialog and the mouse goes
// on into the dialog: the button, hovered again when the menu closed over it,
// must not stay drawn raised after the dialog.
TEST_F(Window, AToolbarButtonTheMouseLeftForAModalDialogIsNotDrawnHoveredAfterIt) {
    // Pops the Page1 menu up so that its SetCapcode1 item lies exactly over SpeedButton6. The
    // modal frmCap then opens while the mouse is over that button.
    QToolButton* button = named<QToolButton>(*window, "SpeedButton6");
    QMenu* menu = named<QMenu>(*window, "Page1");
    const QRect item = menu->actionGeometry(named<QAction>(*window, "SetCapcode1"));
    QTest::mouseMove(button, button->rect().center());
    // Popup position = the button's centre in global coordinates minus the item's centre inside
    // the menu. This places the item's centre on the button's centre.
    menu->popup(button->mapToGlobal(button->rect().center()) - item.center());
    ASSERT_TRUE(QTest::qWaitForWindowExposed(menu));
    QTest::mouseMove(menu, item.center());
    // Queued so it runs inside the dialog's modal loop. It moves the mouse into frmCap once the
    // dialog is active, then rejects it so the modal call returns. The dialog is the context
    // object, so the call is dropped if the dialog is gone.
    QTimer::singleShot(0, named<TfrmCap>(*window, "frmCap"), [this] {
        QDialog* dialog = named<TfrmCap>(*window, "frmCap");
        if (QTest::qWaitForWindowActive(dialog)) QTest::mouseMove(dialog, dialog->rect().center());
        dialog->reject();
    });
    // Clicking the item opens frmCap modally. The click returns only after the queued callback has
    // rejected the dialog.
    QTest::mouseClick(menu, Qt::LeftButton, {}, item.center());
    // This point has no toolbar button under it, so a correct hover state leaves SpeedButton6 not
    // under the mouse.
    QTest::mouseMove(window->centralWidget(), QPoint(400, 139));  // between the baud row and the pages
    QApplication::processEvents();
    EXPECT_FALSE(button->underMouse());
}

// F4 and F3 are the shortcuts of Write1 and Read1. While those actions are disabled the keys do
// nothing; once enabled they run the same handlers as the menu.
TEST_F(Window, FunctionKeysRunWriteAndReadOnlyWhileTheItemsAreEnabled) {
    QSignalSpy spy(window.get(), &TForm1::commandStarted);
    QTest::keyClick(window.get(), Qt::Key_F4);
    QTest::keyClick(window.get(), Qt::Key_F3);
    EXPECT_TRUE(commandsFrom(spy).empty());

    named<QAction>(*window, "Write1")->setEnabled(true);
    named<QAction>(*window, "Read1")->setEnabled(true);
    QTest::keyClick(window.get(), Qt::Key_F4);
    QTest::keyClick(window.get(), Qt::Key_F3);
    // The commands come in press order: F4 runs Write, then F3 runs Read.
    EXPECT_EQ(commandsFrom(spy), (std::vector<std::string>{"Write1Click", "Read1Click"}));
}

// The list holds "COM 1" to "COM 16". A keyboard choice sets comPortIndex to the list index, so
// End gives 15 and Home gives 0.
TEST_F(Window, ChoosingAComPortSetsTheIndex) {
    auto* ports = named<QComboBox>(*window, "cboComPort");
    QTest::keyClick(ports, Qt::Key_End);
    EXPECT_EQ(ports->currentText().toStdString(), "COM 16");
    EXPECT_EQ(window->comPortIndex(), 15);
    QTest::keyClick(ports, Qt::Key_Home);
    EXPECT_EQ(ports->currentText().toStdString(), "COM 1");
    EXPECT_EQ(window->comPortIndex(), 0);
    // Setting the list from code is no choice by the user.
    ports->setCurrentIndex(4);
    // The index stays at 0 from the Home key instead of following the list to 4.
    EXPECT_EQ(window->comPortIndex(), 0);
}

// Moving the mouse over empty background of a parking area moves focus to Edit1. This commits the
// text typed into the focused address field into the image's key table.
TEST_F(Window, MovingTheMouseOverAParkingAreaCommitsTheFieldBeingEdited) {
    struct AreaRow {
        const char* area;
        QPoint background;
        const char* typed;
    };
    // Each point must be bare background of its area, and each typed value fits the field's seven
    // characters.
    const AreaRow rows[] = {
        {"ClientArea", {250, 50}, "1111111"},
        {"grpKeys1", {720, 372}, "2000000"},
        {"GroupBox3", {220, 30}, "333"},
        {"groupNewFreq", {225, 52}, "2097151"},
    };
    QLineEdit* field = window->keyPages().edtAddr[0];
    ASSERT_NE(field, nullptr);
    for (const auto& row : rows) {
        SCOPED_TRACE(row.area);
        QWidget* area = control(row.area);
        ASSERT_NE(area, nullptr);
        // Guards the point: if it hit a child control, the move would go there instead of to the
        // area.
        ASSERT_EQ(area->childAt(row.background), nullptr);
        // MouseFocusReason mimics focus gained by a click.
        field->setFocus(Qt::MouseFocusReason);
        QTRY_COMPARE(QApplication::focusWidget(), field);
        QTest::keyClicks(field, QString::fromLatin1(row.typed));
        QTest::mouseMove(area, row.background);
        // Edit1 is the parking field; the design gives it zero width, so it takes focus without
        // being seen.
        EXPECT_EQ(QApplication::focusWidget(), named<QLineEdit>(*window, "Edit1"));
        const auto& stored = window->image().keyTable[0].capcode;
        // capcode is a fixed-size char array, so the whole array is read. Both sides are converted
        // with stoi, which compares numeric values and stops at the first non-digit.
        EXPECT_EQ(std::stoi(std::string(stored, sizeof stored)), std::stoi(row.typed));
    }
    // A valid value is committed without any message box.
    EXPECT_TRUE(prompter.boxes.empty());
}

// Moving over another control inside a parking area must not park focus or commit the field.
TEST_F(Window, MovingTheMouseOverAControlInsideTheAreaLeavesTheFocus) {
    QLineEdit* field = window->keyPages().edtAddr[0];
    field->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), field);
    // Over another field of the same group, delivered to the group as Qt does
    // for a child that does not track the mouse.
    QLineEdit* second = window->keyPages().edtAddr[1];
    ASSERT_NE(second, nullptr);
    // geometry() is in parent coordinates, which are grpKeys1's here, so the move lands over the
    // second field.
    const QPoint overSecondField = second->geometry().center();
    QTest::mouseMove(named<QGroupBox>(*window, "grpKeys1"), overSecondField);
    // Moving back into the field and processing events lets any deferred parking take place before
    // the check.
    QTest::mouseMove(field, QPoint(5, 5));
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), field);
}

// Moves over a parking area while another window is active must leave focus and text alone. The
// same kind of move after the main window is active again parks and commits.
TEST_F(Window, MouseMovesWhileAnotherWindowIsActiveLeaveTheFieldBeingEdited) {
    QLineEdit* field = window->keyPages().edtAddr[0];
    field->setFocus(Qt::MouseFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), field);
    QTest::keyClicks(field, QStringLiteral("1654321"));

    // A small top-level widget takes activation away from the main window.
    QWidget other;
    other.setGeometry(0, 0, 50, 50);
    other.show();
    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    // The same background point that the parking table uses for grpKeys1.
    QTest::mouseMove(named<QGroupBox>(*window, "grpKeys1"), QPoint(720, 372));

    window->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // Focus and the uncommitted text survived the inactive move.
    EXPECT_EQ(QApplication::focusWidget(), field);
    EXPECT_EQ(field->text().toStdString(), "1654321");
    // A different point, so this is a real mouse move and not a repeat of the last position.
    QTest::mouseMove(named<QGroupBox>(*window, "grpKeys1"), QPoint(700, 370));
    EXPECT_EQ(QApplication::focusWidget(), named<QLineEdit>(*window, "Edit1"));
    // The first seven characters of the stored capcode equal the typed text.
    EXPECT_EQ(std::string(window->image().keyTable[0].capcode, 7), "1654321");
    EXPECT_TRUE(prompter.boxes.empty());
}

// Triggering Exit1 closes the window, so it is no longer visible.
TEST_F(Window, ExitClosesTheWindow) {
    named<QAction>(*window, "Exit1")->trigger();
    EXPECT_FALSE(window->isVisible());
}

// Runs a test with the working directory gone, then puts it back.
class VanishedWorkingDirectory : public ::testing::Test {
protected:
    // Saves the working directory, then creates a temp directory named with the process id so
    // parallel runs do not collide. It enters that directory and removes it, leaving the process
    // with a working directory that no longer exists.
    void SetUp() override {
        m_saved = std::filesystem::current_path();
        const auto doomed = std::filesystem::temp_directory_path() / ("nv-gui-cwd-" + std::to_string(::getpid()));
        std::filesystem::create_directories(doomed);
        std::filesystem::current_path(doomed);
        // On POSIX the current directory can be removed while in use; the test relies on reading
        // the working directory failing after that.
        std::filesystem::remove(doomed);
    }
    // Restores the saved directory so later tests run somewhere real.
    void TearDown() override { std::filesystem::current_path(m_saved); }

private:
    // Working directory before the test; TearDown returns to it.
    std::filesystem::path m_saved;
};

// Constructing TForm1 with no readable working directory must report one error box and still give
// a usable window.
TEST_F(VanishedWorkingDirectory, StartUpShowsTheErrorAndTheWindowStillComesUp) {
    RecordingPrompter prompter;
    TForm1 window(prompter);
    ASSERT_EQ(prompter.boxes.size(), 1u);
    EXPECT_EQ(prompter.boxes[0].caption, "NV820 Zeda");
    EXPECT_EQ(prompter.boxes[0].icon, BoxIcon::Stop);
    EXPECT_EQ(prompter.boxes[0].buttons, BoxButtons::Ok);
    EXPECT_FALSE(prompter.boxes[0].text.empty());
    // When the working directory cannot be read, startFolder is left empty.
    EXPECT_TRUE(window.startFolder().empty());
    // The steps before the failing one were done.
    EXPECT_EQ(window.keyPages().edtAddr[0], window.findChild<QLineEdit*>(QStringLiteral("edtAddr1")));

    // After showing, start-up completes as usual: the title, the visible System menu and " Ready"
    // in the status bar.
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    EXPECT_EQ(window.windowTitle().toStdString(), "NV820 Zeda V1.0.5");
    EXPECT_TRUE(named<QMenu>(window, "System1")->menuAction()->isVisible());
    EXPECT_EQ(window.statusText().toStdString(), " Ready");
    // Showing the window does not repeat the construction error.
    EXPECT_EQ(prompter.boxes.size(), 1u);
}

// In the normal case startFolder equals the working directory at construction, as a string, and no
// box appears.
TEST(WindowStartFolder, IsTheWorkingDirectoryAtCreation) {
    RecordingPrompter prompter;
    TForm1 window(prompter);
    EXPECT_EQ(window.startFolder(), std::filesystem::current_path().string());
    EXPECT_TRUE(prompter.boxes.empty());
}

} // namespace
} // namespace nv::test
