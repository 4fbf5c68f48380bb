// The window's commands, one row each: the menus, the tool bar, the buttons
// and the shortcuts show them, and the transfer gate reads their rule.

#include "shell/tform1.h"

#include <QAbstractButton>
#include <QAction>

std::vector<TForm1::Command> TForm1::commands() {
    using D = DuringTransfer;
    using S = ShortcutIn;
    const QKeySequence none;
    // The waits of a device command let window events through. A command
    // that opens or closes the port, replaces or assembles the image, or
    // talks to the unit would pull them from under the transfer: it is
    // refused until the transfer has ended. The dialogs and the modes touch
    // none of that.
    return {
        // The menus' items.
        {"Open1", "Open(&O)", QKeySequence::Open, S::NormalMode, "Open1Click", &TForm1::Open1Click, D::Refused, false},
        {"Save1", "Save(&S)", QKeySequence::Save, S::NormalMode, "Save1Click", &TForm1::Save1Click, D::Refused, false},
        {"Restoreallfactorysettings1", "Restore all factory settings", none, S::EveryMode,
         "Restoreallfactorysettings1Click", &TForm1::Restoreallfactorysettings1Click, D::Refused, false},
        // A close waits for a running transfer to end.
        {"Exit1", "Exit(&E)", none, S::EveryMode, "Exit1Click", &TForm1::Exit1Click, D::WaitsForEnd, false},
        {"Open2", "Open(&O)", QKeySequence::Open, S::S29Mode, "Open2Click", &TForm1::Open2Click, D::Runs, false},
        {"SetCapcode1", "Initial Capcode", none, S::EveryMode, "SetCapcode1Click", &TForm1::SetCapcode1Click, D::Runs,
         false},
        {"Write1", "Write", Qt::Key_F4, S::EveryMode, "Write1Click", &TForm1::Write1Click, D::Refused, false},
        {"Read1", "Read", Qt::Key_F3, S::EveryMode, "Read1Click", &TForm1::Read1Click, D::Refused, false},
        {"SerialPorts1", "Serial Ports...", none, S::EveryMode, "SerialPorts1Click", &TForm1::SerialPorts1Click,
         D::Runs, false},
        {"NormalMode1", "Normal Mode", none, S::EveryMode, "NormalMode1Click", &TForm1::NormalMode1Click, D::Runs,
         false},
        {"S29Mode1", "S29 Mode", none, S::EveryMode, "S29Mode1Click", &TForm1::S29Mode1Click, D::Runs, false},
        {"System2", "System", none, S::EveryMode, "System2Click", &TForm1::System2Click, D::Runs, false},
        {"About1", "&About", none, S::EveryMode, "About1Click", &TForm1::About1Click, D::Runs, false},
        {"UserGuide1", "&User Guide", Qt::Key_F1, S::EveryMode, "UserGuide1Click", &TForm1::UserGuide1Click, D::Runs,
         false},
        // The tool bar's buttons; never disabled, they run even while the menu items are greyed.
        {"SpeedButton3", "Open File", none, S::EveryMode, "Open1Click", &TForm1::Open1Click, D::Refused, true},
        {"SpeedButton4", "Save File", none, S::EveryMode, "Save1Click", &TForm1::Save1Click, D::Refused, true},
        {"SpeedButton6", "Transfer Data", none, S::EveryMode, "Write1Click", &TForm1::Write1Click, D::Refused, true},
        {"SpeedButton5", "Read Data ", none, S::EveryMode, "Read1Click", &TForm1::Read1Click, D::Refused, true},
        // The serial row's buttons. The Connection dialog opens and closes the port.
        {"btReset", "Reset", none, S::EveryMode, "btResetClick", &TForm1::btResetClick, D::Refused, true},
        {"btnLink", "Link", Qt::CTRL | Qt::Key_L, S::EveryMode, "btnLinkClick", &TForm1::btnLinkClick, D::Refused,
         true},
    };
}

void TForm1::createCommandActions() {
    for (const Command& row : commands()) {
        auto* action = new QAction(QString::fromLatin1(row.caption), this);
        action->setObjectName(QString::fromLatin1(row.objectName) + (row.isButton ? "Action" : ""));
        if (row.shortcutIn == ShortcutIn::EveryMode) action->setShortcut(row.shortcut);
        // A button's shortcut reaches the window through an action of the window's own.
        if (row.isButton) addAction(action);
        connect(action, &QAction::triggered, this, [this, row] { runCommand(row); });
    }
}

QAction* TForm1::command(const char* objectName) const {
    return findChild<QAction*>(QString::fromLatin1(objectName), Qt::FindDirectChildrenOnly);
}

void TForm1::showCommand(QAbstractButton& button, const char* objectName) {
    QAction* action = command((QByteArray(objectName) + "Action").constData());
    connect(&button, &QAbstractButton::clicked, action, &QAction::trigger);
}

void TForm1::runCommand(const Command& row) {
    if (row.duringTransfer == DuringTransfer::Refused && deviceBusy()) return;
    emit commandStarted(QString::fromLatin1(row.handlerName));
    guarded([this, &row] { (this->*row.handler)(); });
    closeIfAskedDuringTransfer();
}

void TForm1::applyModeShortcuts() {
    const ShortcutIn mode = m_programMode == ProgramMode::S29 ? ShortcutIn::S29Mode : ShortcutIn::NormalMode;
    for (const Command& row : commands())
        if (row.shortcutIn != ShortcutIn::EveryMode)
            command(row.objectName)->setShortcut(row.shortcutIn == mode ? row.shortcut : QKeySequence());
}
