#pragma once
// The password dialog in front of S29 Mode: the right password clears the
// count of wrong tries and switches the window to S29 Mode.

#include "shell/password_dialog.h"

#include <functional>

class TPasswordDlg : public nv::PasswordDialog {
    Q_OBJECT

public:
    TPasswordDlg(nv::Prompter& prompter, std::function<void()> switchToS29Mode, QWidget* parent = nullptr);

protected:
    void unlock() override;

private:
    std::function<void()> m_switchToS29Mode;
};
