// What a desktop user expects of a program that holds their work, beyond the
// window as first designed: edits are not lost without asking, the port,
// the window's place and the dialogs' folders are remembered, the common
// keys work, and the user guide is one key away. No specified caption, text
// or default changes; the menus only gain their access keys.

#include "shell/tform1.h"

#include "link/frame_layer.h"
#include "link/port_names.h"
#include "link/serial_devices.h"
#include "widgets/control_events.h"
#include "shell/panel_status_bar.h"
#include "shell/user_guide_window.h"
#include "shell/window_ui_hooks.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QScreen>

#include <filesystem>

namespace {

// Wide enough at design size for a usual table file's name; a longer one
// gives up its middle.
constexpr int kFilePanelWidth = 200;

// The status note when the port remembered from the last run leads nowhere now.
std::string forgottenPortNote(int comPortIndex) {
    return " COM " + std::to_string(comPortIndex + 1) + " is gone; COM 1 is chosen instead.";
}

bool comPortLeadsToDevice(int comPortIndex) {
    const nv::ComPortTarget target = nv::resolveComPort(nv::portNameForIndex(comPortIndex), nv::defaultPortsFolder(),
                                                        nv::listSerialDevices().devices);
    return target.device.has_value();
}

} // namespace

void TForm1::addDesktopComforts() {
    m_remembered = std::make_unique<nv::RememberedSettings>();
    portExists = comPortLeadsToDevice;

    StatusBar1->addTrailingPanel(kFilePanelWidth, QString::fromStdString(m_unsaved.statusText()));
    m_events->setAfterEachHandler([this] { updateUnsavedMark(); });
}

// ------------------------------------------------------------ the user guide

void TForm1::UserGuide1Click() {
    if (!m_guide) {
        const QString programFolder = QCoreApplication::applicationDirPath();
        m_guide = new nv::UserGuideWindow(nv::findUserGuide(programFolder), nv::userGuideCandidates(programFolder), this);
    }
    m_guide->show();
    m_guide->raise();
    m_guide->activateWindow();
}

nv::UserGuideWindow* TForm1::userGuideWindow() const { return m_guide; }

// ------------------------------------------------------------ unsaved edits

void TForm1::startTrackingEdits() {
    m_unsaved.started(nv::editableContent(m_image));
    m_trackingEdits = true;
    StatusBar1->setPanelText(kFilePanel, QString::fromStdString(m_unsaved.statusText()));
}

void TForm1::updateUnsavedMark() {
    if (!m_trackingEdits) return;
    m_unsaved.update(nv::editableContent(m_image));
    const QString text = QString::fromStdString(m_unsaved.statusText());
    if (StatusBar1->panelText(kFilePanel) != text) StatusBar1->setPanelText(kFilePanel, text);
}

bool TForm1::mayDiscardEdits() {
    // The field being edited stores its value first, so its edit counts.
    parkFocus();
    updateUnsavedMark();
    return nv::mayDiscardEdits(m_unsaved, m_prompter, [this] { return saveNamedTableFile(); });
}

// The end ordered for an NV800 is a close like any other, so it asks too;
// kept open, the window must not go on with that unit.
bool TForm1::closeForOldModel() {
    Write1->setEnabled(false);
    Read1->setEnabled(false);
    // The identification stopped mid-read; kept open, the window is idle.
    m_uiHooks->setProgressPosition(0);
    m_uiHooks->setStatusText(nv::msg::kReady);
    // The question waits for the Connection dialog to close, not over it.
    if (m_linkRunning) {
        m_closeAfterTransfer = true;
        return false;
    }
    return close();
}

void TForm1::unitHoldsTheEdits() {
    if (m_programMode != ProgramMode::Normal) return;
    m_unsaved.written(nv::editableContent(m_image));
    // The mark goes before "Transmit Success!" shows, not after it is closed.
    updateUnsavedMark();
}

void TForm1::unitWasRead() {
    m_unsaved.read(nv::editableContent(m_image));
    // As after a Write: "Untitled" without a mark before "Read Sucess!" shows.
    updateUnsavedMark();
}

// --------------------------------------------------------------- remembered

void TForm1::restoreRememberedPlace() {
    const std::optional<nv::WindowPlace> place = m_remembered->windowPlace();
    if (!place) return;
    QList<QRect> screens;
    for (const QScreen* screen : QGuiApplication::screens()) screens << screen->availableGeometry();
    if (const std::optional<QRect> at = nv::placeOnScreens(place->geometry, screens)) {
        setGeometry(*at);
    } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        // Off every screen: the size is still the user's, the place is not.
        resize(place->geometry.size());
        move(screen->availableGeometry().center() - rect().center());
    }
    if (place->maximized) setWindowState(windowState() | Qt::WindowMaximized);
}

void TForm1::restoreRememberedPort() {
    const std::optional<int> index = m_remembered->comPortIndex();
    if (!index || *index == m_comPortIndex) return;
    if (portExists && portExists(*index)) {
        cboComPort->setCurrentIndex(*index);
        m_comPortIndex = *index;
    } else {
        setStatusText(QString::fromStdString(forgottenPortNote(*index)));
    }
}

void TForm1::rememberForNextRun() {
    m_remembered->setComPortIndex(m_comPortIndex);
    m_remembered->setWindowPlace({normalGeometry(), isMaximized()});
    m_remembered->sync();
}

std::string TForm1::dialogFolder(nv::FileFolder which) const {
    const QString folder = m_remembered->folder(which);
    if (!folder.isEmpty() && QFileInfo(folder).isDir()) return folder.toStdString();
    return m_startFolder;
}

void TForm1::rememberFolderOf(nv::FileFolder which, const std::string& chosen) {
    const QString folder = QFileInfo(QString::fromStdString(chosen)).absolutePath();
    m_remembered->setFolder(which, folder);
    m_remembered->sync();
}
