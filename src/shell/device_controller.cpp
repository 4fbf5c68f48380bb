#include "shell/device_controller.h"

#include "link/block_transfer.h"
#include "link/connection_attempts.h"
#include "link/gui/tfrmconn.h"
#include "link/image_programming.h"

#include <QAction>
#include <QLabel>
#include <QPushButton>

namespace nv {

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

bool DeviceController::busy() const { return m_connection->busy(); }

TfrmConn* DeviceController::createConnectionDialog(QWidget* parent) { return new TfrmConn(*m_attempts, parent); }

void DeviceController::reset() { m_connection->SendReset(); }

void DeviceController::write() {
    m_connection->closePort();
    m_transfer->WriteDevice();
}

void DeviceController::writeImage(const ProgramImage& image, const std::string& fileName) {
    m_connection->closePort();
    m_imaging->WriteImage(image, fileName);
}

void DeviceController::read() { m_transfer->ReadDevice(); }

void DeviceController::setWriteEnabled(bool enabled) { m_parts.write->setEnabled(enabled); }
void DeviceController::setReadEnabled(bool enabled) { m_parts.read->setEnabled(enabled); }
void DeviceController::setResetEnabled(bool enabled) { m_parts.reset->setEnabled(enabled); }
void DeviceController::setVersionCaption(const std::string& caption) {
    m_parts.version->setText(QString::fromStdString(caption));
}
void DeviceController::closeMainWindow() { m_parts.close(); }
void DeviceController::refreshWindowFromImage() { m_parts.refreshFromImage(); }
int DeviceController::comPortIndex() const { return m_parts.comPortIndex(); }

} // namespace nv
