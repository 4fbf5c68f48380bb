// The window's dialogs: created once, right after the window, and shown
// modally by the commands of the menus and the Link button.

#include "shell/tform1.h"

#include "link/comm_port.h"
#include "link/gui/tfrmconn.h"
#include "shell/device_controller.h"
#include "shell/key_pages.h"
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
    frmCap = new TfrmCap(m_prompter, *m_keyPages, this);
    PasswordDlg = new TPasswordDlg(m_prompter, [this] { switchToS29Mode(); }, this);
    // The device controller comes with the Connection dialog, which drives it.
    nv::DeviceController::WindowParts parts;
    parts.write = Write1;
    parts.read = Read1;
    parts.reset = btReset;
    parts.version = lblVersion;
    parts.close = [this] { close(); };
    parts.refreshFromImage = [this] { refreshWindowFromImage(); };
    parts.comPortIndex = [this] { return m_comPortIndex; };
    m_device = std::make_unique<nv::DeviceController>(
        m_linkFactory ? m_linkFactory() : std::make_unique<nv::TCommPort>(), uiHooks(), m_image, std::move(parts));
    frmConn = m_device->createConnectionDialog(this);
}

void TForm1::fillAboutBox() {
    AboutBox->ProductName->setText(QStringLiteral("NV820 Zeda"));
    AboutBox->Version->setText(QStringLiteral(" Version 1.0.5 (2017.08.15)"));
}

void TForm1::SetCapcode1Click() { frmCap->exec(); }

void TForm1::S29Mode1Click() { PasswordDlg->exec(); }

void TForm1::System2Click() { Config_PwdDlg->exec(); }

void TForm1::About1Click() { AboutBox->exec(); }
