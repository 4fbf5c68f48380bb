// Where the focus goes around a refused capcode and a page switch: with the
// real modal message box, whose closing leaves the window to be made active
// again (by the window manager), and with the mouse moving over the window's
// background afterwards.

#include "synth/gui/system_page_editor.h"
#include "shell/key_pages.h"
#include "shell/named_control.h"
#include "editing_window.h"
#include "real_box_prompter.h"

#include <QGroupBox>
#include <QTabBar>
#include <QTabWidget>

namespace nv::test {
namespace {

class RefusedCapcodeWithRealBox : public ::testing::Test {
protected:
    RealBoxPrompter prompter;
    std::unique_ptr<TForm1> window;

    void SetUp() override {
        window = std::make_unique<TForm1>(prompter);
        prompter.setParent(window.get());
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        activate();
    }

    // What the window manager does once a box has closed.
    void activate() {
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
};

TEST_F(RefusedCapcodeWithRealBox, EnterKeepsTheFocusInTheFieldOnceTheBoxHasClosed) {
    struct Row {
        int key;
        QWidget* page;
    };
    const Row rows[] = {{2, named<QWidget>(*window, "TabSheet1")}, {7, named<QWidget>(*window, "TabSheet1")}, {18, named<QWidget>(*window, "TabSheet5")}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        QLineEdit* field = window->keyPages().edtAddr[row.key];
        QLineEdit* next = window->keyPages().edtAddr[(row.key + 1) % kKeyCount];
        const QString nextText = next->text();
        prompter.texts.clear();
        named<QTabWidget>(*window, "pacCapMsg")->setCurrentWidget(row.page);
        field->setFocus(Qt::MouseFocusReason);
        QTest::keyClicks(field, QStringLiteral("12a"));
        QTest::keyClick(field, Qt::Key_Return);
        EXPECT_EQ(prompter.texts, std::vector<std::string>{"Please Input Decimal!"});
        activate();

        EXPECT_EQ(QApplication::focusWidget(), field);
        EXPECT_EQ(field->text().toStdString(), "12a") << "the refused text stays to be corrected";
        EXPECT_EQ(named<QTabWidget>(*window, "pacCapMsg")->currentWidget(), row.page);
        EXPECT_EQ(next->text(), nextText) << "the next key's field was not entered";

        field->clear();  // gives up: the field shows its capcode again
        window->parkFocus();
    }
}

TEST_F(RefusedCapcodeWithRealBox, MouseMovesDoNotAskAgainWhileTheRefusedTextIsUnchanged) {
    QLineEdit* field = window->keyPages().edtAddr[0];
    QWidget* background = window->centralWidget();
    const QPoint spot(250, 50);
    ASSERT_EQ(background->childAt(spot), nullptr);

    field->setFocus(Qt::MouseFocusReason);
    QTest::keyClicks(field, QStringLiteral("7"));
    QTest::mouseMove(field);  // over a control: no parking, and the cursor surely moves next
    QTest::mouseMove(background, spot);
    EXPECT_EQ(prompter.texts, std::vector<std::string>{"Please insert a number between 8 to 2097151!"});
    activate();

    // The box's OK button sat over this background.
    QTest::mouseMove(background, spot + QPoint(1, 0));
    QTest::mouseMove(named<QGroupBox>(*window, "GroupBox3"), QPoint(220, 30));
    EXPECT_EQ(prompter.texts.size(), 1u);
    EXPECT_EQ(QApplication::focusWidget(), field);
    EXPECT_EQ(field->text().toStdString(), "7");

    // A changed text is checked again, and a good one is taken.
    QTest::keyClicks(field, QStringLiteral("a"));
    QTest::mouseMove(background, spot);
    EXPECT_EQ(prompter.texts.back(), "Please Input Decimal!");
    activate();
    field->clear();
    QTest::keyClicks(field, QStringLiteral("99"));
    QTest::mouseMove(background, spot + QPoint(1, 0));
    EXPECT_EQ(prompter.texts.size(), 2u);
    EXPECT_EQ(QApplication::focusWidget(), named<QLineEdit>(*window, "Edit1"));
    EXPECT_EQ(std::string(window->image().keyTable[0].capcode, 7), "0000099");
}

using PageSwitch = EditingWindow;

// Qt moves the focus into the page shown when it was on the page left; that
// would enter (and so clear) the new page's first capcode field by itself.
TEST_F(PageSwitch, SwitchingPagesLeavesTheFieldAndEntersNoOtherField) {
    struct Row {
        const char* how;
        std::function<void()> switchTo2;
    };
    QTabBar* tabs = named<QTabWidget>(*window, "pacCapMsg")->tabBar();
    QLineEdit* field = window->keyPages().edtAddr[2];
    const Row rows[] = {
        {"click on the tab", [&] { QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center()); }},
        {"Ctrl+Tab", [&] { QTest::keyClick(field, Qt::Key_Tab, Qt::ControlModifier); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.how);
        named<QTabWidget>(*window, "pacCapMsg")->setCurrentWidget(named<QWidget>(*window, "TabSheet1"));
        typeAndLeave(field, QStringLiteral("1234562"));
        field->setFocus(Qt::MouseFocusReason);
        QTest::keyClicks(field, QStringLiteral("4321"));
        row.switchTo2();
        EXPECT_EQ(named<QTabWidget>(*window, "pacCapMsg")->currentWidget(), named<QWidget>(*window, "TabSheet2"));
        EXPECT_EQ(keyCapcode(2), "0004321") << "the field was left";
        EXPECT_EQ(text(window->keyPages().edtAddr[8]), "1234568") << "and no field of the new page was entered";
        EXPECT_EQ(focused(), named<QLineEdit>(*window, "Edit1"));
    }
    EXPECT_TRUE(prompter.boxes.empty());
}

TEST_F(PageSwitch, ARefusedCapcodeKeepsItsPage) {
    QTabBar* tabs = named<QTabWidget>(*window, "pacCapMsg")->tabBar();
    QLineEdit* field = window->keyPages().edtAddr[2];
    field->setFocus(Qt::MouseFocusReason);
    QTest::keyClicks(field, QStringLiteral("12a"));
    QTest::mouseClick(tabs, Qt::LeftButton, {}, tabs->tabRect(1).center());
    EXPECT_EQ(prompter.texts(), std::vector<std::string>{"Please Input Decimal!"});
    EXPECT_EQ(named<QTabWidget>(*window, "pacCapMsg")->currentWidget(), named<QWidget>(*window, "TabSheet1"));
    EXPECT_EQ(focused(), field);
    EXPECT_EQ(text(field), "12a");
    EXPECT_EQ(text(window->keyPages().edtAddr[8]), "1234568");
}

} // namespace
} // namespace nv::test
