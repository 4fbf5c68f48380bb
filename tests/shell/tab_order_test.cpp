// Tab walks every page and dialog row by row: top to bottom, each row from the
// left, a group of controls taken whole where it stands. It reaches every
// control that takes the focus, and stops at none that cannot be seen.

#include "link/gui/serial_ports_dialog.h"
#include "link/gui/tfrmconn.h"
#include "shell/password_dialog.h"
#include "shell/taboutbox.h"
#include "shell/tfrmcap.h"
#include "named_control.h"
#include "support/usb_adapter.h"
#include "window_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QTabWidget>

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace nv::test {
namespace {

QRect placeInWindow(const QWidget& w) { return QRect(w.mapTo(w.window(), QPoint(0, 0)), w.size()); }

bool takesTab(const QWidget& w) {
    return w.isVisible() && w.isEnabled() && (w.focusPolicy() & Qt::TabFocus) == Qt::TabFocus &&
           w.focusProxy() == nullptr;
}

bool holdsTabStops(const QWidget& w) {
    const QList<QWidget*> inside = w.findChildren<QWidget*>();
    return std::any_of(inside.begin(), inside.end(),
                       [&w](const QWidget* c) { return c->window() == w.window() && takesTab(*c); });
}

// Side by side: a control whose middle lies within the height of a row's
// first (highest) control belongs to that row; rows from the top, each from
// the left.
std::vector<QWidget*> rowByRow(std::vector<QWidget*> controls) {
    std::stable_sort(controls.begin(), controls.end(),
                     [](QWidget* a, QWidget* b) { return placeInWindow(*a).top() < placeInWindow(*b).top(); });
    std::vector<std::vector<QWidget*>> rows;
    QRect band;
    for (QWidget* w : controls) {
        const int middle = placeInWindow(*w).center().y();
        if (rows.empty() || middle > band.bottom()) {
            rows.emplace_back();
            band = placeInWindow(*w);
        }
        rows.back().push_back(w);
    }
    std::vector<QWidget*> ordered;
    for (std::vector<QWidget*>& row : rows) {
        std::stable_sort(row.begin(), row.end(),
                         [](QWidget* a, QWidget* b) { return placeInWindow(*a).left() < placeInWindow(*b).left(); });
        ordered.insert(ordered.end(), row.begin(), row.end());
    }
    return ordered;
}

// Where Tab goes from the first control, until it comes back round. A field
// that clears itself when entered gets its text typed again, as a user
// passing through would: some fields left empty park the focus elsewhere.
std::vector<QWidget*> tabWalk(QWidget& window, QWidget* first) {
    std::map<QLineEdit*, QString> texts;
    auto noteTexts = [&] {
        for (QLineEdit* field : window.findChildren<QLineEdit*>()) texts[field] = field->text();
    };
    noteTexts();
    first->setFocus(Qt::TabFocusReason);
    std::vector<QWidget*> visited;
    for (QWidget* at = QApplication::focusWidget();
         at != nullptr && at->window() == &window && std::find(visited.begin(), visited.end(), at) == visited.end();
         at = QApplication::focusWidget()) {
        visited.push_back(at);
        if (auto* field = qobject_cast<QLineEdit*>(at); field != nullptr && field->text().isEmpty())
            QTest::keyClicks(field, texts[field]);
        noteTexts();
        QTest::keyClick(at, Qt::Key_Tab);
    }
    return visited;
}

// The controls Tab should stop at, in reading order: row by row, a group (or
// any control holding others) taken whole where it stands, its own controls
// row by row in turn.
std::vector<QWidget*> readingOrder(const QWidget& container) {
    std::vector<QWidget*> items;
    for (QObject* child : container.children()) {
        auto* w = qobject_cast<QWidget*>(child);
        if (w != nullptr && !w->isWindow() && (takesTab(*w) || holdsTabStops(*w))) items.push_back(w);
    }
    std::vector<QWidget*> ordered;
    for (QWidget* item : rowByRow(items)) {
        if (takesTab(*item)) {
            ordered.push_back(item);
        } else {
            const std::vector<QWidget*> inside = readingOrder(*item);
            ordered.insert(ordered.end(), inside.begin(), inside.end());
        }
    }
    return ordered;
}

std::string describe(const std::vector<QWidget*>& controls) {
    std::string text;
    for (QWidget* w : controls) {
        const QString name = w->objectName().isEmpty() ? QString::fromLatin1(w->metaObject()->className())
                                                       : w->objectName();
        const QRect at = placeInWindow(*w);
        text += "\n  " + name.toStdString() + " at " + std::to_string(at.left()) + "," + std::to_string(at.top());
    }
    return text;
}

class TabOrder : public WindowFixture {
protected:
    RecordingPrompter dialogPrompter;

    void showPage(const char* page) {
        auto* pages = named<QTabWidget>(*window, "pacCapMsg");
        QWidget* sheet = named<QWidget>(*window, page);
        pages->setTabVisible(pages->indexOf(sheet), true);
        pages->setCurrentWidget(sheet);
    }
    // Every canned message of a key page editable, so its memos take the focus too.
    void allowCannedMessages(const char* page) {
        for (QCheckBox* box : named<QWidget>(*window, page)->findChildren<QCheckBox*>())
            if (box->objectName().startsWith(QLatin1String("chkCan")) && !box->isChecked()) box->click();
    }
    QWidget* showDialog(QWidget* dialog) {
        dialog->show();
        dialog->activateWindow();
        EXPECT_TRUE(QTest::qWaitFor([dialog] { return QApplication::activeWindow() == dialog; }));
        return dialog;
    }
};

TEST_F(TabOrder, EveryPageAndDialogGoesRowByRow) {
    std::unique_ptr<SerialPortsDialog> serialPorts;
    struct Case {
        const char* name;
        std::function<QWidget*()> show;  // the window Tab walks through
    };
    const Case cases[] = {
        {"Pager DataBase 1",
         [&] {
             showPage("TabSheet1");
             allowCannedMessages("TabSheet1");
             return window.get();
         }},
        {"Pager DataBase 2",
         [&] {
             showPage("TabSheet2");
             allowCannedMessages("TabSheet2");
             return window.get();
         }},
        {"Key F1~F3",
         [&] {
             showPage("TabSheet5");
             allowCannedMessages("TabSheet5");
             return window.get();
         }},
        {"Config Page",
         [&] {
             showPage("TabSheet4");
             // The message rows' fields take the focus once their boxes are on.
             for (const char* box : {"chkCtl3", "chkCtl4"}) named<QCheckBox>(*window, box)->click();
             return window.get();
         }},
        {"System",
         [&] {
             showPage("tabSystem");
             return window.get();
         }},
        {"S29 Mode",
         [&] {
             window->switchToS29Mode();
             return window.get();
         }},
        {"Initial Capcode", [&] { return showDialog(named<TfrmCap>(*window, "frmCap")); }},
        {"System password", [&] { return showDialog(named<PasswordDialog>(*window, "Config_PwdDlg")); }},
        {"S29 password", [&] { return showDialog(named<PasswordDialog>(*window, "PasswordDlg")); }},
        {"About", [&] { return showDialog(named<TAboutBox>(*window, "AboutBox")); }},
        {"Connection", [&] { return showDialog(window->findChild<TfrmConn*>()); }},
        {"Serial Ports",
         [&] {
             SerialDeviceSource source;
             source.list = [] { return SerialDeviceListing{{usbAdapter("/dev/ttyUSB0")}, {}}; };
             source.probe = [](std::vector<SerialDevice>&) {};
             serialPorts = std::make_unique<SerialPortsDialog>(dialogPrompter, "/nonexistent-ports", source);
             return showDialog(serialPorts.get());
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget* shown = c.show();
        ASSERT_NE(shown, nullptr);
        const std::vector<QWidget*> expected = readingOrder(*shown);
        ASSERT_FALSE(expected.empty());
        const std::vector<QWidget*> visited = tabWalk(*shown, expected.front());
        EXPECT_EQ(visited, expected) << "Tab went:" << describe(visited) << "\nrow by row:" << describe(expected);
        for (QWidget* stop : visited) EXPECT_FALSE(stop->size().isEmpty()) << "Tab stops where nothing shows:" << describe({stop});
        if (shown != window.get()) shown->hide();
    }
}

} // namespace
} // namespace nv::test
