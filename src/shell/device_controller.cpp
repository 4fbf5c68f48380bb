#include "shell/device_controller.h"

#include "link/block_transfer.h"
#include "link/connection_attempts.h"
#include "link/gui/tfrmconn.h"
#include "link/image_programming.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>

#include <optional>

namespace nv {

namespace msg {
// Asked when Write met a unit that names another model, or whose model record
// does not check out, without a Link having shown it first.
inline constexpr const char* kWriteOtherUnitQuestion =
    "This unit is not an NV820 Zeda whose memory checks out (see the message before).\n"
    "Write to it anyway? Everything it holds is replaced.";
} // namespace msg

DeviceController::DeviceController(std::unique_ptr<ByteLink> port, UiHooks& hooks, UnitImage& image,
                                   WindowParts parts)
    : m_parts(std::move(parts)),
      m_port(std::move(port)),
      m_frames(std::make_unique<FrameLayer>(*m_port, hooks)),
      m_connection(std::make_unique<Connection>(*m_frames, image, *this)),
      m_attempts(std::make_unique<ConnectionAttempts>(*m_connection)),
      m_transfer(std::make_unique<BlockTransfer>(*m_connection)),
      m_imaging(std::make_unique<ImageProgramming>(*m_connection, *m_transfer)) {}

DeviceController::~DeviceController() = default;

bool DeviceController::busy() const { return m_connection->busy() || m_identifyingForWrite; }

TfrmConn* DeviceController::createConnectionDialog(QWidget* parent) { return new TfrmConn(*m_attempts, parent); }

void DeviceController::linkEnded() {
    if (const std::optional<DeviceResult>& found = m_attempts->identification()) {
        judge(*found);
        // Link enables Write for another model or a damaged one once the
        // user has read why: that Write is theirs to make.
        if (found->kind == DeviceResultKind::WrongModel || found->kind == DeviceResultKind::RecordSumMismatch)
            m_verdict = Verdict::MayProgram;
    } else {
        m_verdict = Verdict::Unknown;
    }
}

void DeviceController::judge(const DeviceResult& identification) {
    m_verdictPort = m_parts.comPortIndex();
    switch (identification.kind) {
    case DeviceResultKind::Ok: m_verdict = Verdict::MayProgram; break;
    case DeviceResultKind::OldModel: m_verdict = Verdict::MustNotProgram; break;
    default: m_verdict = Verdict::Unknown; break;
    }
}

bool DeviceController::mayProgram() {
    if (m_verdictPort != m_parts.comPortIndex()) m_verdict = Verdict::Unknown;
    switch (m_verdict) {
    case Verdict::MayProgram: return true;
    case Verdict::MustNotProgram: refuseOldModel(); return false;
    case Verdict::Unknown: break;
    }
    return identifyBeforeWrite();
}

bool DeviceController::identifyBeforeWrite() {
    m_identifyingForWrite = true;
    m_connection->Identify();
    m_identifyingForWrite = false;
    const DeviceResult found = m_connection->lastResult();
    judge(found);
    switch (found.kind) {
    case DeviceResultKind::Ok: return true;
    case DeviceResultKind::OldModel: refuseOldModel(); return false;
    case DeviceResultKind::WrongModel:
    case DeviceResultKind::RecordSumMismatch:
        if (m_connection->hooks().showBox(msg::kWriteOtherUnitQuestion, kAppTitle, BoxIcon::Question,
                                          BoxButtons::YesNoDefaultNo) != BoxResult::Yes)
            return false;
        m_verdict = Verdict::MayProgram;
        return true;
    // Told already: the port would not open, an answer arrived damaged, the port failed.
    case DeviceResultKind::PortNotOpened:
    case DeviceResultKind::Damaged:
    case DeviceResultKind::PortLost: return false;
    default:
        m_connection->hooks().showMessage(msg::kBoardNotFound);
        return false;
    }
}

void DeviceController::refuseOldModel() {
    UiHooks& ui = m_connection->hooks();
    ui.setProgressPosition(0);
    ui.setStatusText(msg::kReady);
    ui.showBox(msg::kOldModelNotWritten, kAppTitle, BoxIcon::Exclamation, BoxButtons::Ok);
}

void DeviceController::afterTransfer() {
    switch (m_connection->lastResult().kind) {
    case DeviceResultKind::PortNotOpened:
    case DeviceResultKind::NoHandshake:
    case DeviceResultKind::NoAnswer:
    case DeviceResultKind::PortLost: m_verdict = Verdict::Unknown; break;
    default: break;
    }
}

void DeviceController::reset() { m_connection->SendReset(); }

void DeviceController::write() {
    if (!mayProgram()) return;
    m_connection->closePort();
    m_transfer->WriteDevice();
    afterTransfer();
}

void DeviceController::writeImage(const ProgramImage& image, const std::string& fileName) {
    // Without an image file nothing is sent, and the unit need not be asked.
    if (!fileName.empty() && !mayProgram()) return;
    m_connection->closePort();
    m_imaging->WriteImage(image, fileName);
    afterTransfer();
}

void DeviceController::read() {
    m_transfer->ReadDevice();
    afterTransfer();
}

void DeviceController::setWriteEnabled(bool enabled) { m_parts.write->setEnabled(enabled); }
void DeviceController::setReadEnabled(bool enabled) { m_parts.read->setEnabled(enabled); }
void DeviceController::setResetEnabled(bool enabled) {
    m_parts.reset->setEnabled(enabled);
    // Reset is enabled exactly when a Write of the table image succeeded.
    if (enabled && m_parts.written) m_parts.written();
}
void DeviceController::setVersionCaption(const std::string& caption) {
    m_parts.version->setText(QString::fromStdString(caption));
}
// Link ends the program for an NV800; a Write refuses it and keeps the window.
void DeviceController::closeMainWindow() {
    if (!m_identifyingForWrite) m_parts.close();
}
void DeviceController::refreshWindowFromImage() { m_parts.refreshFromImage(); }
int DeviceController::comPortIndex() const { return m_parts.comPortIndex(); }

} // namespace nv
