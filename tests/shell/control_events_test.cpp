// The plumbing from Qt events to the window's named handlers, on a small
// window of its own: what a key-press handler swallows or replaces is what
// the field ends up with, enter and leave follow the focus between the
// window's own controls only, clicks are the user's, and an error escaping a
// handler is reported instead of unwinding through Qt.

#include "widgets/control_events.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace nv::test {
namespace {

class ControlEventsTest : public ::testing::Test {
protected:
    std::unique_ptr<QWidget> host = std::make_unique<QWidget>();
    QLineEdit* first = new QLineEdit(host.get());
    QLineEdit* second = new QLineEdit(host.get());
    QComboBox* list = new QComboBox(host.get());
    QCheckBox* box = new QCheckBox(host.get());
    std::vector<std::string> errors;
    std::vector<std::string> log;
    ControlEvents events{[this](const std::string& m) { errors.push_back(m); }};

    void SetUp() override {
        host->resize(300, 200);
        first->setGeometry(0, 0, 100, 24);
        second->setGeometry(0, 30, 100, 24);
        list->setGeometry(0, 60, 100, 24);
        list->addItems({"a", "b", "c"});
        box->setGeometry(0, 90, 100, 24);
        host->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
        host->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(host.get()));
    }

    ControlHandlers::Notify record(const std::string& what) {
        return [this, what](QObject*) { log.push_back(what); };
    }
};

TEST_F(ControlEventsTest, KeyPressHandlerSwallowsOrReplacesTheKey) {
    ControlHandlers h;
    h.keyPress = [](QObject*, QChar& key) {
        if (key == QChar('x')) key = QChar('\b');   // turned into Backspace
        if (key == QChar('5')) key = QChar();        // swallowed
        if (key == QChar('a')) key = QChar('A');     // replaced
    };
    events.bind(first, h);
    struct Case {
        const char* typed;
        const char* expected;
    };
    const Case cases[] = {{"123", "123"}, {"12x", "1"}, {"152", "12"}, {"ab", "Ab"}, {"1xx3", "3"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        first->clear();
        QTest::keyClicks(first, QString::fromLatin1(c.typed));
        EXPECT_EQ(first->text().toStdString(), c.expected);
    }
}

TEST_F(ControlEventsTest, KeyPressSeesEnterAndBackspaceAsCharacters) {
    std::vector<int> seen;
    ControlHandlers h;
    h.keyPress = [&](QObject*, QChar& key) { seen.push_back(key.unicode()); };
    events.bind(first, h);
    QTest::keyClick(first, Qt::Key_Return);
    QTest::keyClick(first, Qt::Key_Backspace);
    QTest::keyClick(first, Qt::Key_Tab);  // moves the focus, types nothing
    EXPECT_EQ(seen, (std::vector<int>{'\r', '\b'}));
}

TEST_F(ControlEventsTest, KeyDownAndUpSeeTheKeyAndKeyDownCanSwallowIt) {
    ControlHandlers h;
    h.keyDown = [&](QObject*, int& key, Qt::KeyboardModifiers) {
        log.push_back("down " + std::to_string(key));
        if (key == Qt::Key_Z) key = 0;
    };
    h.keyUp = [&](QObject*, int& key, Qt::KeyboardModifiers) { log.push_back("up " + std::to_string(key)); };
    events.bind(first, h);
    QTest::keyClick(first, Qt::Key_Q, Qt::NoModifier);
    QTest::keyClick(first, Qt::Key_Z, Qt::NoModifier);
    EXPECT_EQ(first->text().toStdString(), "q");
    EXPECT_EQ(log, (std::vector<std::string>{"down " + std::to_string(Qt::Key_Q), "up " + std::to_string(Qt::Key_Q),
                                             "down " + std::to_string(Qt::Key_Z), "up " + std::to_string(Qt::Key_Z)}));
}

TEST_F(ControlEventsTest, EnterAndLeaveFollowTheFocusBetweenTheWindowsControls) {
    for (auto* field : {first, second}) {
        const std::string name = field == first ? "first" : "second";
        ControlHandlers h;
        h.enter = record("enter " + name);
        h.exit = record("exit " + name);
        events.bind(field, h);
    }
    box->setFocus();
    log.clear();  // wherever the window put the focus first
    first->setFocus();
    second->setFocus();
    // Another window, a popup or the menu bar taking the focus is no leave,
    // and coming back from it no enter.
    for (const auto reason : {Qt::ActiveWindowFocusReason, Qt::PopupFocusReason, Qt::MenuBarFocusReason}) {
        QFocusEvent away(QEvent::FocusOut, reason);
        QCoreApplication::sendEvent(second, &away);
        QFocusEvent back(QEvent::FocusIn, reason);
        QCoreApplication::sendEvent(second, &back);
    }
    // A leave check sending the user back runs no enter (it would clear the field).
    events.refocus(first);
    EXPECT_EQ(log, (std::vector<std::string>{"enter first", "exit first", "enter second", "exit second"}));
    EXPECT_EQ(QApplication::focusWidget(), first);
}

TEST_F(ControlEventsTest, ClicksAreTheUsersChoicesNotTheProgramsSettings) {
    ControlHandlers listClick;
    listClick.click = record("list");
    events.bind(list, listClick);
    ControlHandlers boxClick;
    boxClick.click = record("box");
    events.bind(box, boxClick);

    list->setCurrentIndex(2);                // from code: no click
    QTest::keyClick(list, Qt::Key_Up);       // the user: a click
    box->click();                            // the user: a click
    EXPECT_EQ(log, (std::vector<std::string>{"list", "box"}));
    ASSERT_TRUE(box->isChecked());

    log.clear();
    events.setBoxChecked(box, true);   // unchanged: runs nothing
    events.setBoxChecked(box, false);  // changed: runs the click as a user's would
    events.runClick(list);
    EXPECT_EQ(log, (std::vector<std::string>{"box", "list"}));
    EXPECT_FALSE(box->isChecked());
}

TEST_F(ControlEventsTest, MouseMovesCountOnlyOverTheAreasOwnBackground) {
    ControlHandlers h;
    h.mouseMove = record("park");
    host->setMouseTracking(true);
    events.bind(host.get(), h);
    QTest::mouseMove(host.get(), QPoint(200, 150));   // background
    QTest::mouseMove(host.get(), QPoint(10, 10));     // over a field
    QTest::mouseMove(box, QPoint(5, 5));              // delivered to the box's parent by Qt
    EXPECT_EQ(log, std::vector<std::string>{"park"});
}

TEST_F(ControlEventsTest, AnErrorEscapingAHandlerIsReportedAndTheEventLoopGoesOn) {
    ControlHandlers h;
    h.keyPress = [](QObject*, QChar& key) {
        if (key == QChar('!')) throw std::runtime_error("'!' is not a valid integer value");
        if (key == QChar('?')) throw 42;
    };
    events.bind(first, h);
    QTest::keyClicks(first, QStringLiteral("1!?2"));
    EXPECT_EQ(errors, (std::vector<std::string>{"'!' is not a valid integer value", ""}));
    // The key whose handler failed is typed as it came: the handler never changed it.
    EXPECT_EQ(first->text().toStdString(), "1!?2");
}

TEST_F(ControlEventsTest, AfterUnbindingNoHandlerRuns) {
    ControlHandlers h;
    h.keyPress = [](QObject*, QChar& key) { key = QChar(); };
    h.click = record("box");
    events.bind(first, h);
    events.bind(box, h);
    events.unbindAll();
    QTest::keyClicks(first, QStringLiteral("12"));
    box->click();
    EXPECT_EQ(first->text().toStdString(), "12");
    EXPECT_TRUE(log.empty());
}

} // namespace
} // namespace nv::test
