// The Initial Capcode dialog driven as a user would: the start field's leave
// check, the fill of all nineteen keys through the window's own capcode
// fields, and what the dialog keeps between openings.

#include "synth/gui/system_page_editor.h"
#include "shell/key_pages.h"
#include "config/editing_rules.h"
#include "shell/tfrmcap.h"
#include "named_control.h"
#include "window_fixture.h"

#include <QApplication>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTimer>

#include <functional>
#include <string>
#include <vector>

namespace nv::test {
namespace {

class CapcodeDialog : public WindowFixture {
protected:
    TfrmCap& dialog() { return *named<TfrmCap>(*window, "frmCap"); }

    void open() {
        dialog().show();
        dialog().activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog()));
        // The mouse on its way to the start field parks the focus, so the
        // user's click enters the field.
        QTRY_COMPARE(QApplication::activeWindow(), &dialog());
        moveMouseOverGroup();
        ASSERT_EQ(QApplication::focusWidget(), dialog().edt1);
    }
    // Enters the start field (which clears it) and types. A field that kept
    // the focus after a refused start is left first, as the mouse would.
    void typeStart(const char* text) {
        if (QApplication::focusWidget() == dialog().edtStart) moveMouseOverGroup();
        dialog().edtStart->setFocus(Qt::MouseFocusReason);
        QTest::keyClicks(dialog().edtStart, QString::fromLatin1(text));
    }
    // Sent straight to the group: the headless platform hands a cursor move to
    // the first window under it, which is the main window behind the dialog.
    void moveMouseOverGroup() {
        const QPoint background(240, 20);
        ASSERT_EQ(dialog().GroupBox1->childAt(background), nullptr);
        QMouseEvent move(QEvent::MouseMove, background, dialog().GroupBox1->mapToGlobal(background), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(dialog().GroupBox1, &move);
    }
    void leaveStart() { dialog().cboStep->setFocus(Qt::MouseFocusReason); }
    void chooseStep(int step) {
        QComboBox* list = dialog().cboStep;
        while (list->currentIndex() < step - 1) QTest::keyClick(list, Qt::Key_Down);
        while (list->currentIndex() > step - 1) QTest::keyClick(list, Qt::Key_Up);
    }
    // A mouse click: the focus moves to the button first, so the start field's
    // leave check runs before the fill, as for a user.
    void clickOK() { QTest::mouseClick(dialog().btnOK, Qt::LeftButton); }

    std::string keyField(int key) { return window->keyPages().edtAddr[key]->text().toStdString(); }
    std::string keyStored(int key) {
        return std::string(window->image().keyTable[static_cast<std::size_t>(key)].capcode, 7);
    }
    std::string startText() { return dialog().edtStart->text().toStdString(); }
};

std::string sevenDigits(long value) {
    std::string digits = std::to_string(value);
    return std::string(7 - digits.size(), '0') + digits;
}

TEST_F(CapcodeDialog, OkFillsEveryKeyFromTheStartByTheStep) {
    struct Row {
        const char* start;
        int step;
    };
    // Run one after the other, so each row changes what the one before left.
    const Row rows[] = {{"8", 8}, {"1234560", 1}, {"2097099", 1}, {"100", 3}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.start) + " step " + std::to_string(row.step));
        open();
        chooseStep(row.step);
        typeStart(row.start);
        clickOK();
        EXPECT_FALSE(dialog().isVisible());
        for (int key = 0; key < kKeyCount; ++key) {
            const std::string expected = sevenDigits(std::stol(row.start) + key * row.step);
            EXPECT_EQ(keyField(key), expected) << "key index " << key;
            EXPECT_EQ(keyStored(key), expected) << "key index " << key;
        }
    }
    EXPECT_EQ(keyStored(0), "0000100");
    EXPECT_EQ(keyStored(18), "0000154");
    EXPECT_TRUE(prompter.boxes.empty());
}

TEST_F(CapcodeDialog, EightByEightGivesSevenDigitTexts) {
    open();
    chooseStep(8);
    typeStart("8");
    clickOK();
    EXPECT_EQ(keyField(0), "0000008");
    EXPECT_EQ(keyField(18), "0000152");
    EXPECT_EQ(keyStored(18), "0000152");
}

TEST_F(CapcodeDialog, LeavingTheStartFieldChecksItAgainstFiftyTwoSteps) {
    struct Row {
        const char* typed;
        int step;
        bool accepted;
    };
    const Row rows[] = {
        {"8", 1, true},        {"7", 1, false},       {"0", 1, false},
        {"-5", 1, false},      {"2097099", 1, true},  {"2097100", 1, false},
        {"2096735", 8, true},  {"2096736", 8, false}, {"9999999", 1, false},
    };
    open();
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.typed) + " step " + std::to_string(row.step));
        prompter.clear();
        chooseStep(row.step);
        typeStart(row.typed);
        leaveStart();
        if (row.accepted) {
            EXPECT_TRUE(prompter.boxes.empty());
            EXPECT_EQ(startText(), row.typed);
            EXPECT_EQ(QApplication::focusWidget(), dialog().cboStep);
        } else {
            ASSERT_EQ(prompter.boxes.size(), 1u);
            EXPECT_EQ(prompter.boxes[0].text, kCapcodeRangeMessage);
            EXPECT_EQ(prompter.boxes[0].caption, kAppTitle);
            EXPECT_EQ(startText(), "1234560");
            EXPECT_EQ(QApplication::focusWidget(), dialog().edtStart);
        }
    }
}

TEST_F(CapcodeDialog, AnEmptyStartBecomesTheShownDefaultWithoutAMessage) {
    open();
    typeStart("");
    EXPECT_EQ(startText(), "");
    leaveStart();
    EXPECT_EQ(startText(), "1234560");
    EXPECT_TRUE(prompter.boxes.empty());
}

TEST_F(CapcodeDialog, AStartThatIsNoNumberIsAConversionErrorAndFillsNothing) {
    const std::vector<std::string> before = [&] {
        std::vector<std::string> keys;
        for (int key = 0; key < kKeyCount; ++key) keys.push_back(keyStored(key));
        return keys;
    }();
    open();
    typeStart("12a");
    leaveStart();
    ASSERT_EQ(prompter.boxes.size(), 1u);
    EXPECT_EQ(prompter.boxes[0].text, "'12a' is not a valid integer value");
    EXPECT_EQ(prompter.boxes[0].icon, BoxIcon::Stop);
    EXPECT_EQ(startText(), "12a");

    // OK converts the start again and fails the same way, before any key.
    prompter.clear();
    clickOK();
    EXPECT_TRUE(dialog().isVisible());
    EXPECT_EQ(prompter.texts(), std::vector<std::string>{"'12a' is not a valid integer value"});
    for (int key = 0; key < kKeyCount; ++key) EXPECT_EQ(keyStored(key), before[static_cast<std::size_t>(key)]);
}

TEST_F(CapcodeDialog, EveryOpeningShowsTheDefaultStartWhileTheStepIsKept) {
    open();
    chooseStep(3);
    typeStart("500");
    leaveStart();
    dialog().reject();
    EXPECT_EQ(keyStored(0), "1234560");  // closing changes nothing

    open();
    EXPECT_EQ(startText(), "1234560");
    EXPECT_EQ(dialog().cboStep->currentText().toStdString(), "3");
}

// Opened from the menu, modally, however the opening before ended: with the
// focus left in the start field on a text of the user's, on the parking field,
// on the step list.
TEST_F(CapcodeDialog, EveryOpeningFromTheMenuShowsTheDefaultStartWithTheFocusInIt) {
    const std::function<void()> endings[] = {
        [&] { typeStart("55"); },
        [&] {
            typeStart("500");
            moveMouseOverGroup();
        },
        [&] { leaveStart(); },
        [] {},
    };
    int opening = 0;
    for (const auto& ending : endings) {
        SCOPED_TRACE(opening++);
        std::string shown;
        QWidget* focus = nullptr;
        QTimer::singleShot(0, &dialog(), [&] {
            const bool focusArrived = QTest::qWaitFor([&] {
                const QWidget* now = QApplication::focusWidget();
                return now != nullptr && now->window() == &dialog();
            });
            if (focusArrived) focus = QApplication::focusWidget();
            shown = startText();
            ending();
            dialog().reject();
        });
        named<QAction>(*window, "SetCapcode1")->trigger();
        EXPECT_EQ(shown, "1234560");
        EXPECT_EQ(focus, dialog().edtStart) << (focus ? focus->objectName().toStdString() + " " + focus->metaObject()->className() : "none");
    }
    EXPECT_TRUE(prompter.boxes.empty());
}

// Windows activates a dialog as it shows it, so the focus event QDialog
// hands the remembered field comes while the dialog is already active; the
// field never got the focus, and the user entered nothing.
TEST_F(CapcodeDialog, TheFocusEventOfAnOpeningDialogInAnActiveWindowClearsNothing) {
    open();
    ASSERT_NE(QApplication::focusWidget(), dialog().edtStart);
    QFocusEvent opening(QEvent::FocusIn, Qt::TabFocusReason);
    QApplication::sendEvent(dialog().edtStart, &opening);
    EXPECT_EQ(startText(), "1234560");
    typeStart("1500000");
    EXPECT_EQ(startText(), "1500000");
}

TEST_F(CapcodeDialog, AStepRaisedAfterTheCheckStopsTheFillAtTheFirstKeyPastTheTop) {
    open();
    typeStart("2097099");
    leaveStart();
    ASSERT_TRUE(prompter.boxes.empty());
    chooseStep(8);
    clickOK();

    // 2097099 + 7 × 8 is past 2097151: that key's own leave rule reports it.
    ASSERT_EQ(prompter.boxes.size(), 1u);
    EXPECT_EQ(prompter.boxes[0].text, kCapcodeRangeMessage);
    for (int key = 0; key < 7; ++key) EXPECT_EQ(keyStored(key), sevenDigits(2097099 + key * 8)) << key;
    for (int key = 7; key < kKeyCount; ++key) EXPECT_EQ(keyStored(key), sevenDigits(1234560 + key)) << key;
    EXPECT_TRUE(dialog().isVisible());
}

TEST_F(CapcodeDialog, MovingTheMouseOverTheGroupRunsTheStartCheckAtOnce) {
    open();
    typeStart("7");
    moveMouseOverGroup();
    EXPECT_EQ(prompter.texts(), std::vector<std::string>{kCapcodeRangeMessage});
    EXPECT_EQ(startText(), "1234560");
}

TEST_F(CapcodeDialog, InitialCapcodeInTheMenuShowsItModally) {
    bool wasModal = false;
    QTimer::singleShot(0, &dialog(), [&] {
        wasModal = QApplication::activeModalWidget() == &dialog();
        chooseStep(2);
        typeStart("1000");
        clickOK();
        if (dialog().isVisible()) dialog().reject();
    });
    named<QAction>(*window, "SetCapcode1")->trigger();
    EXPECT_TRUE(wasModal);
    EXPECT_EQ(keyStored(18), "0001036");
}

} // namespace
} // namespace nv::test
