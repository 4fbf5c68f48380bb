// Link, Reset, Write and Read: the commands of the device controller, and
// the port it runs on.

#include "shell/tform1.h"

#include "link/gui/tfrmconn.h"
#include "shell/device_controller.h"

#include <QLabel>
#include <QLineEdit>

nv::ByteLink& TForm1::commPort() { return m_device->port(); }

bool TForm1::deviceBusy() const { return m_device && m_device->busy(); }

void TForm1::btnLinkClick() {
    struct Running {
        bool& flag;
        explicit Running(bool& f) : flag(f) { flag = true; }
        ~Running() { flag = false; }
    } running(m_linkRunning);
    frmConn->exec();
    m_device->linkEnded();
}

void TForm1::btResetClick() { m_device->reset(); }

// Save, Open and Read leave the field being edited first; Write did not,
// and sent the image without the value the field showed. The focus stays
// where it was: a Write does not move it.
bool TForm1::commitFieldBeingEdited() {
    QWidget* const editing = focusWidget();
    if (editing == nullptr || editing == Edit1) return true;
    parkFocus();
    // A refused value sends the focus back to its field, with its own message.
    if (focusWidget() != Edit1) return false;
    refocus(editing);
    return true;
}

void TForm1::Write1Click() {
    if (!commitFieldBeingEdited()) return;
    if (m_programMode == ProgramMode::S29) {
        m_device->writeImage(m_s29Image, lblFilename->text().toStdString());
        return;
    }
    m_device->write();
}

void TForm1::Read1Click() {
    // Not in the original window: a Read replaces every edit.
    if (!mayDiscardEdits()) return;
    m_device->read();
}
