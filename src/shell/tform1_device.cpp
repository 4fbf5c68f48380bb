// Link, Reset, Write and Read: the window's side of the device operations.
// The operations themselves are core code (link/); this file gives them the
// window's commands, label and refresh, and the port they run on.

#include "shell/tform1.h"

#include "link/block_transfer.h"
#include "link/comm_port.h"
#include "link/connection_attempts.h"
#include "link/image_programming.h"
#include "link/gui/tfrmconn.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>

// Everything the device commands share, created with the first of them and
// kept for the life of the window: the frame counter and the attempt count
// run on across commands.
struct TForm1::DeviceLink : nv::DeviceWindow {
    DeviceLink(TForm1& window, std::unique_ptr<nv::ByteLink> link)
        : form(window), port(std::move(link)), frames(*port, window.uiHooks()), connection(frames, window.image(), *this),
          attempts(connection), transfer(connection), imaging(connection, transfer) {}

    void setWriteEnabled(bool enabled) override { form.Write1->setEnabled(enabled); }
    void setReadEnabled(bool enabled) override { form.Read1->setEnabled(enabled); }
    void setResetEnabled(bool enabled) override {
        form.btReset->setEnabled(enabled);
        // Reset is enabled exactly when a Write of the window's data ended in
        // "Transmit Success!": the unit now holds the edits.
        if (enabled) form.m_unsaved.written(nv::editableContent(form.m_image));
    }
    void setVersionCaption(const std::string& caption) override {
        form.lblVersion->setText(QString::fromStdString(caption));
    }
    void closeMainWindow() override {
        if (!form.close()) form.keptOpenAfterOldModel();
    }
    void refreshWindowFromImage() override {
        form.refreshWindowFromImage();
        form.m_unsaved.read(nv::editableContent(form.m_image));
    }
    int comPortIndex() const override { return form.ComPortIndex; }

    TForm1& form;
    std::unique_ptr<nv::ByteLink> port;
    nv::FrameLayer frames;
    nv::Connection connection;
    nv::ConnectionAttempts attempts;
    nv::BlockTransfer transfer;
    nv::ImageProgramming imaging;
};

void TForm1::DeviceLinkDeleter::operator()(DeviceLink* link) const { delete link; }

TForm1::DeviceLink& TForm1::device() {
    if (!m_device)
        m_device.reset(new DeviceLink(*this, m_linkFactory ? m_linkFactory() : std::make_unique<nv::TCommPort>()));
    return *m_device;
}

nv::ByteLink& TForm1::commPort() { return *device().port; }

bool TForm1::deviceBusy() const { return m_device && m_device->connection.busy(); }

nv::TfrmConn* TForm1::createConnectionDialog() { return new nv::TfrmConn(device().attempts, this); }

void TForm1::btnLinkClick() {
    // The dialog opens and closes the port: not while a transfer is using it.
    if (device().connection.busy()) return;
    frmConn->exec();
}

void TForm1::btResetClick() {
    if (device().connection.busy()) return;
    device().connection.SendReset();
}

void TForm1::Write1Click() {
    DeviceLink& link = device();
    if (link.connection.busy()) return;
    link.connection.closePort();
    if (ProgramMode == 1) {
        link.imaging.WriteImage(m_s29Image, lblFilename->text().toStdString());
        return;
    }
    link.transfer.WriteDevice();
}

void TForm1::Read1Click() {
    if (deviceBusy()) return;
    // Not in the original window: a Read replaces every edit.
    if (!mayDiscardEdits()) return;
    device().transfer.ReadDevice();
}
