/*
 * On unlock it clears the count of wrong tries, then calls the callback it was given, which
 * switches to S29 Mode.
 */
#include "shell/tpassworddlg.h"

TPasswordDlg::TPasswordDlg(nv::Prompter& prompter, std::function<void()> switchToS29Mode, QWidget* parent)
    : nv::PasswordDialog(prompter, parent), m_switchToS29Mode(std::move(switchToS29Mode)) {
    setObjectName(QStringLiteral("PasswordDlg"));
}

void TPasswordDlg::unlock() {
    resetFailureCount();
    m_switchToS29Mode();
}
