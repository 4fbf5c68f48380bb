#include "shell/tconfig_pwddlg.h"

#include <QScreen>
#include <QShowEvent>

TConfig_PwdDlg::TConfig_PwdDlg(nv::Prompter& prompter, std::function<void()> showSystemTab, QWidget* parent)
    : nv::PasswordDialog(prompter, parent), m_showSystemTab(std::move(showSystemTab)) {
    setObjectName(QStringLiteral("Config_PwdDlg"));
}

void TConfig_PwdDlg::unlock() {
    // The count of wrong tries stays as it was.
    m_showSystemTab();
}

void TConfig_PwdDlg::showEvent(QShowEvent* event) {
    // Centred on the screen rather than on the window.
    if (!event->spontaneous())
        if (const QScreen* shownOn = parentWidget() != nullptr ? parentWidget()->screen() : screen()) {
            QRect frame = frameGeometry();
            frame.moveCenter(shownOn->availableGeometry().center());
            move(frame.topLeft());
        }
    nv::PasswordDialog::showEvent(event);
}
