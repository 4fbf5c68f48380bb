// Link, Reset, Write and Read: the commands of the device controller, and
// the port it runs on.

#include "shell/tform1.h"

#include "link/gui/tfrmconn.h"
#include "shell/device_controller.h"

#include <QLabel>

nv::ByteLink& TForm1::commPort() { return m_device->port(); }

bool TForm1::deviceBusy() const { return m_device && m_device->busy(); }

void TForm1::btnLinkClick() { frmConn->exec(); }

void TForm1::btResetClick() { m_device->reset(); }

void TForm1::Write1Click() {
    if (m_programMode == ProgramMode::S29) {
        m_device->writeImage(m_s29Image, lblFilename->text().toStdString());
        return;
    }
    m_device->write();
}

void TForm1::Read1Click() { m_device->read(); }
