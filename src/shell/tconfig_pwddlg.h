#pragma once
// The password dialog in front of the System page: the right password shows
// the page's tab for the rest of the run (without switching to it).

#include "shell/password_dialog.h"

#include <functional>

class TConfig_PwdDlg : public nv::PasswordDialog {
    Q_OBJECT

public:
    TConfig_PwdDlg(nv::Prompter& prompter, std::function<void()> showSystemTab, QWidget* parent = nullptr);

protected:
    void unlock() override;
    void showEvent(QShowEvent* event) override;

private:
    std::function<void()> m_showSystemTab;
};
