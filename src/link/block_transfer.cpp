#include "link/block_transfer.h"

#include <algorithm>
#include <array>

namespace nv {

namespace {
constexpr int kBlockProgress = static_cast<int>(kBlockSize);

// The notice for a block of the table that was acknowledged but did not read
// back as written; null for the image area, whose notices already say it.
const char* readBackNotice(std::uint32_t address) {
    if (address == kConfigAddress) return msg::kConfigReadBackDiffers;
    if (address == kDatabaseAddress) return msg::kDatabaseReadBackDiffers;
    if (address == kModelRecordAddress) return msg::kModelRecordReadBackDiffers;
    return nullptr;
}
} // namespace

BlockTransfer::BlockTransfer(Connection& connection)
    : m_connection(connection),
      m_frames(connection.frames()),
      m_image(connection.image()),
      m_window(connection.window()),
      m_ui(connection.hooks()) {}

void BlockTransfer::beginStep(const char* status, int progressMax) {
    m_ui.setStatusText(status);
    m_ui.setProgressMax(progressMax);
    m_ui.setProgressPosition(0);
}

// ---- Write -----------------------------------------------------------------

bool BlockTransfer::WriteDevice() {
    if (m_connection.busy()) return false;
    Connection::BusyScope running(m_connection);
    m_connection.setResult({});
    unitMayHold(nullptr);
    try {
        return writeSteps() == Step::Done;
    } catch (const ECommError& e) {
        abandonWrite(e);
        return false;
    }
}

void BlockTransfer::abandonWrite(const ECommError& error) {
    m_connection.abandonAfterPortError(error);
    endFailedWrite();
}

void BlockTransfer::endFailedWrite() {
    noteUnitChanged();
    tellWriteFailed();
    m_window.setWriteEnabled(true);
}

void BlockTransfer::noteUnitChanged() {
    if (m_failureNotice == nullptr) return;
    DeviceResult result = m_connection.lastResult();
    result.unitChanged = true;
    m_connection.setResult(std::move(result));
}

void BlockTransfer::tellWriteFailed() {
    if (m_failureNotice == nullptr) return;
    m_ui.setProgressPosition(0);
    m_ui.setStatusText(msg::kWriteFailedStatus);
    m_ui.showBox(m_failureNotice, kAppTitle, BoxIcon::Exclamation, BoxButtons::Ok);
}

BlockTransfer::Step BlockTransfer::writeFailed() {
    // A refused request ends here without a word from the frame layer, and
    // the unit may be erased already.
    if (m_connection.lastResult().ok()) m_connection.setResult(m_connection.requestFailure());
    endFailedWrite();
    m_connection.closePort();
    return Step::Failed;
}

BlockTransfer::Step BlockTransfer::connectForWrite() { return connectOrEnd(&DeviceWindow::setWriteEnabled); }

BlockTransfer::Step BlockTransfer::connectOrEnd(void (DeviceWindow::*enableCommand)(bool)) {
    if (m_connection.Connect()) return Step::Done;
    // A port that did not open has been explained; no board was looked for.
    if (!m_connection.portOpenFailed()) {
        m_ui.setStatusText(msg::kError);
        m_ui.showMessage(msg::kBoardNotFound);
    }
    m_connection.closePort();
    m_ui.setProgressPosition(0);
    m_ui.setStatusText(msg::kReady);
    (m_window.*enableCommand)(true);
    return Step::Failed;
}

BlockTransfer::Step BlockTransfer::writeChunk(std::uint32_t address, std::span<const Byte> chunk) {
    if (isBlank(chunk)) return Step::Done;
    m_frames.SendWrite(address, chunk);
    return m_frames.linkError() ? writeFailed() : Step::Done;
}

BlockTransfer::Step BlockTransfer::verifyChunk(std::uint32_t address, std::span<const Byte> chunk) {
    if (isBlank(chunk)) return Step::Done;
    return verify(address, chunk);
}

BlockTransfer::Step BlockTransfer::verify(std::uint32_t address, std::span<const Byte> expected) {
    const auto readBack = std::span(m_readBack).first(expected.size());
    const ReadOutcome outcome = readFromUnit(m_frames, address, readBack, m_connection.responseBuffer());
    if (outcome == ReadOutcome::LinkFailed) return writeFailed();
    if (outcome == ReadOutcome::Ok && std::equal(expected.begin(), expected.end(), readBack.begin()))
        return Step::Done;
    // What the unit holds now is unknown; the port stays open as it is. The
    // user hears what the unit may hold, as after a refusal.
    m_connection.setResult({outcome == ReadOutcome::Ok ? DeviceResultKind::ReadBackDiffers : DeviceResultKind::Damaged, {},
                            cmd::kRead, address});
    noteUnitChanged();
    // The block was acknowledged: what the unit holds is no longer what the
    // notice for a failed request says.
    if (const char* notice = readBackNotice(address); notice != nullptr && m_failureNotice != nullptr)
        unitMayHold(notice);
    m_ui.showMessage(readErrorText(m_frames.htagCounter()));
    m_window.setWriteEnabled(true);
    m_ui.setProgressPosition(0);
    m_ui.setStatusText(msg::kWriteFailedStatus);
    tellWriteFailed();
    return Step::Failed;
}

BlockTransfer::Step BlockTransfer::writeSteps() {
    m_connection.closePort();
    m_window.setWriteEnabled(false);
    m_frames.clearLinkError();
    beginStep(msg::kVerifying, kSmallFrameProgress);

    if (connectForWrite() == Step::Failed) return Step::Failed;

    // One erase clears the database, the configuration and the model record.
    beginStep(msg::kErasing, kSmallFrameProgress);
    unitMayHold(msg::kEraseFailed);
    m_frames.SendRequest(cmd::kErase, kDatabaseAddress);
    if (m_frames.linkError()) return writeFailed();
    unitMayHold(msg::kWriteFailedAfterErase);

    m_image.prepareConfigForWrite();
    beginStep(msg::kWriting, kBlockProgress);
    if (writeChunk(kConfigAddress, m_image.configImage) == Step::Failed) return Step::Failed;
    beginStep(msg::kReading, kBlockProgress);
    m_connection.port().Purge();
    if (verifyChunk(kConfigAddress, m_image.configImage) == Step::Failed) return Step::Failed;

    unitMayHold(msg::kWriteFailedAfterConfig);

    m_ui.setProgressPosition(0);
    m_window.setWriteEnabled(true);
    m_ui.setStatusText(msg::kReady);
    m_image.storeKeysInDatabase();
    m_window.setWriteEnabled(false);
    m_frames.clearLinkError();
    beginStep(msg::kWriting, kBlockProgress);
    if (writeChunk(kDatabaseAddress, m_image.databaseImage) == Step::Failed)
        return Step::Failed;
    beginStep(msg::kReading, kBlockProgress);
    m_connection.port().Purge();
    if (verifyChunk(kDatabaseAddress, m_image.databaseImage) == Step::Failed) return Step::Failed;
    unitMayHold(msg::kWriteFailedAfterDatabase);

    m_image.buildModelRecord(true);
    beginStep(msg::kWriting, kSmallFrameProgress);
    m_frames.SendWrite(kModelRecordAddress, m_image.modelImage);
    if (m_frames.linkError()) return writeFailed();
    beginStep(msg::kReading, kSmallFrameProgress);
    m_connection.port().Purge();
    if (verify(kModelRecordAddress, m_image.modelImage) == Step::Failed) return Step::Failed;

    m_ui.setProgressPosition(0);
    m_window.setWriteEnabled(true);
    m_ui.setStatusText(msg::kReady);
    m_window.setResetEnabled(true);
    m_ui.showMessage(msg::kTransmitSuccess);
    m_ui.setProgressPosition(0);
    m_ui.setStatusText(msg::kReady);
    // The port stays open: the reset that may follow uses it as it is.
    return Step::Done;
}

// ---- Read ------------------------------------------------------------------

bool BlockTransfer::ReadDevice() {
    if (m_connection.busy()) return false;
    Connection::BusyScope running(m_connection);
    m_connection.setResult({});
    try {
        return readSteps() == Step::Done;
    } catch (const ECommError& e) {
        m_connection.abandonAfterPortError(e);
        endFailedRead();
        return false;
    }
}

void BlockTransfer::endFailedRead() {
    m_ui.setStatusText(msg::kReadFailedStatus);
    m_window.setReadEnabled(true);
}

BlockTransfer::Step BlockTransfer::readFailed(ReadOutcome outcome) {
    m_connection.setResult(outcome == ReadOutcome::Damaged
                               ? DeviceResult{DeviceResultKind::Damaged, {}, cmd::kRead, m_frames.lastAddress()}
                               : m_connection.requestFailure());
    if (outcome == ReadOutcome::Damaged) {
        m_ui.setProgressPosition(0);
        m_ui.setStatusText(msg::kReady);
        m_ui.showMessage(readErrorText(m_frames.htagCounter()));
    }
    m_ui.setProgressPosition(0);
    endFailedRead();
    m_connection.closePort();
    return Step::Failed;
}

BlockTransfer::Step BlockTransfer::readSteps() {
    if (connectOrEnd(&DeviceWindow::setReadEnabled) == Step::Failed) return Step::Failed;

    // Every block lands in a scratch buffer first; the image and the window
    // change only once all of them arrived whole.
    std::array<Byte, kModelRecordSize> record{};
    std::array<Byte, 2> firmware{};
    ResponseBuffer& response = m_connection.responseBuffer();

    m_window.setReadEnabled(false);
    m_frames.clearLinkError();
    beginStep(msg::kReading, kBlockProgress);
    m_connection.port().Purge();
    // A block the image holds as all 0xFF is not asked for and stays so.
    const bool readConfig = m_image.configImage != m_image.blankBlock;
    if (readConfig) {
        if (const auto r = readFromUnit(m_frames, kConfigAddress, m_configScratch, response); r != ReadOutcome::Ok)
            return readFailed(r);
    }

    m_ui.setProgressPosition(0);
    m_ui.setStatusText(msg::kReady);
    beginStep(msg::kReading, kBlockProgress);
    m_connection.port().Purge();
    const bool readDatabase = m_image.databaseImage != m_image.blankBlock;
    if (readDatabase) {
        if (const auto r = readFromUnit(m_frames, kDatabaseAddress, m_databaseScratch, response);
            r != ReadOutcome::Ok)
            return readFailed(r);
    }

    beginStep(msg::kReading, kSmallFrameProgress);
    m_connection.port().Purge();
    if (const auto r = readFromUnit(m_frames, kModelRecordAddress, record, response); r != ReadOutcome::Ok)
        return readFailed(r);
    m_ui.setProgressPosition(0);
    m_window.setReadEnabled(true);
    m_ui.setStatusText(msg::kReady);

    if (const auto r = readFromUnit(m_frames, kFirmwareVersionAddress, firmware, response); r != ReadOutcome::Ok)
        return readFailed(r);

    // An erased unit answers every block with 0xFF; taken in, that would
    // fill every field with 0xFF characters. The window stays as it was.
    if ((readConfig && isBlank(m_configScratch)) || (readDatabase && isBlank(m_databaseScratch))) {
        m_ui.setProgressPosition(0);
        m_ui.setStatusText(msg::kReady);
        m_connection.closePort();
        m_window.setReadEnabled(true);
        m_connection.setResult({DeviceResultKind::NoConfiguration, {}});
        m_ui.showBox(msg::kNoConfiguration, kAppTitle, BoxIcon::Exclamation, BoxButtons::Ok);
        return Step::Failed;
    }

    // Everything arrived: now the image takes it.
    if (readConfig) m_image.configImage = m_configScratch;
    if (readDatabase) m_image.databaseImage = m_databaseScratch;
    m_image.loadConfigFromImage();
    m_image.modelImage = record;
    m_image.setConfigByte(cfg::kFirmwareMajor, firmware[0]);
    m_image.setConfigByte(cfg::kFirmwareMinor, firmware[1]);

    // The pages show what was read before any box reports it, so the box
    // never stands over the old values.
    m_window.setReadEnabled(true);
    m_ui.setProgressPosition(0);
    m_ui.setStatusText(msg::kReady);
    m_connection.closePort();
    m_window.setVersionCaption(firmwareCaption(firmware[0], firmware[1]));
    m_image.loadKeysFromDatabase();
    m_window.refreshWindowFromImage();

    if (m_image.configByte(cfg::kDiziModel) == 0)
        m_ui.showBox(msg::kNv820Warning, kAppTitle, BoxIcon::Exclamation, BoxButtons::Ok);
    m_ui.showMessage(msg::kReadSuccess);
    return Step::Done;
}

} // namespace nv
