// The two password dialogs: what the right password opens, the count of wrong
// tries each keeps across openings, and the box a wrong try brings.

#include "shell/tconfig_pwddlg.h"
#include "shell/tpassworddlg.h"
#include "named_control.h"
#include "window_fixture.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTabWidget>
#include <QTimer>

#include <string>

namespace nv::test {
namespace {

// Fixture over the shared window fixture. Its helpers open a dialog so it takes keys, make one
// password try, read whether the system tab is shown, and count the password error boxes the
// prompter recorded.
class PasswordDialogs : public WindowFixture {
protected:
    // QTRY_COMPARE keeps polling until the dialog is the active window. Key events sent after this
    // therefore reach the dialog's field and not the main window.
    void open(PasswordDialog& dialog) {
        dialog.show();
        dialog.activateWindow();
        QTRY_COMPARE(QApplication::activeWindow(), &dialog);
    }
    // Types into the password field and presses Enter (OK is the default button).
    static void enter(PasswordDialog& dialog, const char* password) {
        // keyClicks sends one key event per character. An empty password sends none, so Enter
        // alone makes the try.
        QTest::keyClicks(dialog.edtPwd, QString::fromLatin1(password));
        QTest::keyClick(dialog.edtPwd, Qt::Key_Return);
    }
    // Checks whether tabSystem is visible, not whether it is the current page. The dialog can show
    // the tab without switching to it.
    bool systemTabShown() const {
        auto* pages = named<QTabWidget>(*window, "pacCapMsg");
        return pages->isTabVisible(pages->indexOf(named<QWidget>(*window, "tabSystem")));
    }
    // Counts only boxes carrying the password error text, so the totals checked later add up wrong
    // tries only.
    std::size_t errorBoxes() const {
        std::size_t count = 0;
        for (const auto& box : prompter.boxes) if (box.text == kPasswordErrorMessage) ++count;
        return count;
    }
};

TEST_F(PasswordDialogs, AWrongPasswordIsReportedAndClearedForAnotherTry) {
    PasswordDialog& dialog = *named<TConfig_PwdDlg>(*window, "Config_PwdDlg");
    open(dialog);
    enter(dialog, "mint_owl");  // the comparison minds case
    // Exactly one box is expected: a single wrong try is reported but leaves the dialog open.
    ASSERT_EQ(prompter.boxes.size(), 1u);
    EXPECT_EQ(prompter.boxes[0].text, "Password Error!");
    EXPECT_EQ(prompter.boxes[0].caption, "Password");
    EXPECT_EQ(prompter.boxes[0].icon, BoxIcon::Warning);
    EXPECT_EQ(prompter.boxes[0].buttons, BoxButtons::Ok);
    // The field is emptied and keeps the focus, so the next try starts from blank text.
    EXPECT_TRUE(dialog.edtPwd->text().isEmpty());
    EXPECT_EQ(QApplication::focusWidget(), dialog.edtPwd);
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_EQ(dialog.failureCount(), 1);
}

TEST_F(PasswordDialogs, SystemPasswordShowsTheTabAndKeepsTheCountAcrossOpenings) {
    PasswordDialog& dialog = *named<TConfig_PwdDlg>(*window, "Config_PwdDlg");
    QWidget* pageBefore = named<QTabWidget>(*window, "pacCapMsg")->currentWidget();
    open(dialog);
    enter(dialog, "wrong");
    // The trailing space makes this a wrong try, since the comparison takes the text as typed.
    // This leaves the count at two before the right password.
    enter(dialog, "Mint_Owl ");
    enter(dialog, "Mint_Owl");
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_TRUE(systemTabShown());
    // The tab becomes visible, but the page the user was on stays current.
    EXPECT_EQ(named<QTabWidget>(*window, "pacCapMsg")->currentWidget(), pageBefore);
    // The right password does not reset this dialog's count, which stays at two.
    EXPECT_EQ(dialog.failureCount(), 2);

    // The count stayed at two: one more wrong try closes the dialog.
    open(dialog);
    // This is the third wrong try in all, so the dialog closes and the count returns to zero. Each
    // wrong try showed one box, so there are three.
    enter(dialog, "nope");
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(dialog.failureCount(), 0);
    EXPECT_EQ(errorBoxes(), 3u);
    EXPECT_TRUE(systemTabShown());
}

TEST_F(PasswordDialogs, S29PasswordSwitchesModeAndClearsTheCount) {
    PasswordDialog& dialog = *named<TPasswordDlg>(*window, "PasswordDlg");
    open(dialog);
    enter(dialog, "a");
    enter(dialog, "b");
    // After two wrong tries, the right password switches the program mode. Unlike the system
    // dialog, this dialog also clears its count.
    enter(dialog, "Mint_Owl");
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(window->programMode(), ProgramMode::S29);
    EXPECT_EQ(dialog.failureCount(), 0);

    // Three wrong tries are needed again before it closes.
    open(dialog);
    enter(dialog, "a");
    enter(dialog, "b");
    // The count restarted at zero, so two wrong tries leave the dialog open.
    EXPECT_TRUE(dialog.isVisible());
    enter(dialog, "c");
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(window->programMode(), ProgramMode::S29);
    // Two wrong tries in the first opening plus three in the second give five error boxes.
    EXPECT_EQ(errorBoxes(), 5u);
}

TEST_F(PasswordDialogs, ThreeWrongTriesCloseWithNothingUnlockedAndCancelKeepsTheCount) {
    // Pairs a trace label with a dialog, so both dialogs go through the same steps.
    struct Row {
        const char* name;
        PasswordDialog* dialog;
    };
    const Row rows[] = {{"System", named<TConfig_PwdDlg>(*window, "Config_PwdDlg")},
                        {"S29", named<TPasswordDlg>(*window, "PasswordDlg")}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        PasswordDialog& dialog = *row.dialog;
        open(dialog);
        enter(dialog, "");  // an empty password is a wrong one too
        QTest::keyClicks(dialog.edtPwd, QStringLiteral("Mint_Owl"));
        // The right password is typed, but Cancel is clicked instead of pressing Enter. Nothing
        // unlocks, and the one wrong try stays counted.
        QTest::mouseClick(dialog.btnCancel, Qt::LeftButton);
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.failureCount(), 1);

        // On reopening, the field is empty and focused, so the text typed before Cancel is gone.
        open(dialog);
        EXPECT_TRUE(dialog.edtPwd->text().isEmpty());
        EXPECT_EQ(QApplication::focusWidget(), dialog.edtPwd);
        // One wrong try is kept from before Cancel, so two more make three and close the dialog.
        enter(dialog, "x");
        EXPECT_TRUE(dialog.isVisible());
        enter(dialog, "y");
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.failureCount(), 0);
    }
    // After both dialogs ran, nothing was unlocked: the system tab stays hidden and the mode stays
    // normal.
    EXPECT_FALSE(systemTabShown());
    EXPECT_EQ(window->programMode(), ProgramMode::Normal);
}

TEST_F(PasswordDialogs, ThePasswordShowsAsAsterisks) {
    QLineEdit* field = named<TPasswordDlg>(*window, "PasswordDlg")->edtPwd;
    EXPECT_EQ(field->echoMode(), QLineEdit::Password);
    // The echo mode alone does not set the shown character. The style hint gives it, and '*' is
    // expected here.
    EXPECT_EQ(field->style()->styleHint(QStyle::SH_LineEdit_PasswordCharacter, nullptr, field), '*');
}

TEST_F(PasswordDialogs, SystemInTheMenuShowsTheDialogModallyEveryTime) {
    // The loop runs twice to check that every opening from the menu is modal, not only the first.
    for (int opening = 0; opening < 2; ++opening) {
        bool wasModal = false;
        // trigger() blocks while the modal dialog runs. The checks are therefore queued on a
        // zero-delay timer that fires inside the dialog's own event loop. The dialog is the
        // timer's context object.
        QTimer::singleShot(0, named<TConfig_PwdDlg>(*window, "Config_PwdDlg"), [&] {
            PasswordDialog& dialog = *named<TConfig_PwdDlg>(*window, "Config_PwdDlg");
            wasModal = QApplication::activeModalWidget() == &dialog;
            enter(dialog, "Mint_Owl");
            // If the right password left the dialog open, reject ends its modal loop so that
            // trigger() returns.
            if (dialog.isVisible()) dialog.reject();
        });
        named<QAction>(*window, "System2")->trigger();
        EXPECT_TRUE(wasModal) << opening;
        EXPECT_TRUE(systemTabShown());
    }
}

TEST_F(PasswordDialogs, S29ModeItemShowsItsDialogModally) {
    bool wasModal = false;
    QTimer::singleShot(0, named<TPasswordDlg>(*window, "PasswordDlg"), [&] {
        PasswordDialog& dialog = *named<TPasswordDlg>(*window, "PasswordDlg");
        wasModal = QApplication::activeModalWidget() == &dialog;
        enter(dialog, "Mint_Owl");
        if (dialog.isVisible()) dialog.reject();
    });
    // Fires the menu item. The lambda queued above answers the dialog while it is shown.
    trigger(*window, "S29Mode1");
    EXPECT_TRUE(wasModal);
    EXPECT_EQ(window->programMode(), ProgramMode::S29);
}

} // namespace
} // namespace nv::test
