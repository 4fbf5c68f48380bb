// The window's dialogs: created once, right after the window, and shown
// modally by the commands of the menus and the Link button.

#include "shell/tform1.h"

#include "link/gui/tfrmconn.h"
#include "shell/taboutbox.h"
#include "shell/tconfig_pwddlg.h"
#include "shell/tfrmcap.h"
#include "shell/tpassworddlg.h"

#include <QLabel>
#include <QTabWidget>

void TForm1::createDialogs() {
    AboutBox = new TAboutBox(this);
    Config_PwdDlg = new TConfig_PwdDlg(
        m_prompter, [this] { pacCapMsg->setTabVisible(pacCapMsg->indexOf(tabSystem), true); }, this);
    frmCap = new TfrmCap(*this, this);
    PasswordDlg = new TPasswordDlg(m_prompter, [this] { switchToS29Mode(); }, this);
    frmConn = createConnectionDialog();
}

void TForm1::fillAboutBox() {
    AboutBox->ProductName->setText(QStringLiteral("NV820 Zeda"));
    AboutBox->Version->setText(QStringLiteral(" Version 1.0.5 (2017.08.15)"));
}

void TForm1::SetCapcode1Click() { frmCap->exec(); }

void TForm1::S29Mode1Click() { PasswordDlg->exec(); }

void TForm1::System2Click() { Config_PwdDlg->exec(); }

void TForm1::About1Click() { AboutBox->exec(); }
