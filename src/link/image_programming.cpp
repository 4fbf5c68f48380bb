/*
 * Writes a program image into the unit's image area and reads it back to compare. WriteImage
 * refuses while the connection is busy, keeps a busy scope for the whole command, and copies the
 * image. It then runs writeSteps and turns any ECommError into abandonWrite and false. writeSteps
 * connects, erases the area once, writes every chunk, purges the port, then reads every chunk back
 * through BlockTransfer, returning at the first failed step. The text given to unitMayHold changes
 * from none, to the erase-failure message, to the part-written message as the steps advance.
 */
#include "link/image_programming.h"

#include <algorithm>
#include <array>
#include <climits>
#include <fstream>
#include <optional>
#include <span>

namespace nv {

ImageProgramming::ImageProgramming(Connection& connection, BlockTransfer& transfer)
    : m_connection(connection), m_transfer(transfer), m_frames(connection.frames()), m_ui(connection.hooks()) {}

bool ImageProgramming::WriteImage(const ProgramImage& image, const std::string& fileName) {
    // A second command while one runs is refused before anything changes; the scope object below
    // lasts until WriteImage returns, by throw or not.
    if (m_connection.busy()) return false;
    Connection::BusyScope running(m_connection);
    m_connection.setResult({});
    m_transfer.unitMayHold(nullptr);
    // The chunk spans in writeSteps point into this copy.
    m_image = image;

    try {
        return writeSteps(fileName) == Step::Done;
    } catch (const ECommError& e) {
        m_transfer.abandonWrite(e);
        return false;
    }
}

ImageProgramming::Step ImageProgramming::writeSteps(const std::string& fileName) {
    m_connection.closePort();
    // An image without data would erase the area, firmware version included,
    // and leave it so.
    if (fileName.empty() || m_image.ImageByteCount == 0) {
        m_ui.showMessage(msg::kOpenFileFirst);
        return Step::Failed;
    }
    DeviceWindow& window = m_connection.window();
    window.setWriteEnabled(false);
    m_frames.clearLinkError();
    m_transfer.beginStep(msg::kVerifying, kSmallFrameProgress);
    if (m_transfer.connectForWrite() == Step::Failed) return Step::Failed;

    // One erase clears the whole image area, chunks left blank included.
    m_transfer.beginStep(msg::kErasing, kSmallFrameProgress);
    m_transfer.unitMayHold(msg::kImageEraseFailed);
    m_frames.SendRequest(cmd::kErase, kS29ImageAddress);
    if (m_frames.linkError()) return m_transfer.writeFailed();
    m_transfer.unitMayHold(msg::kImageWritePartlyDone);

    // The progress range is the image size, capped at INT_MAX: 65536 bytes stays 65536.
    const int progressMax = static_cast<int>(std::min<std::uint32_t>(m_image.ImageByteCount, INT_MAX));
    const auto chunk = [&](std::size_t index) {
        // Chunk i covers bytes i*kBlockSize onward; with 2048-byte blocks, chunk 3 is bytes
        // 6144..8191, written at kS29ImageAddress + 6144.
        return std::span<const Byte>(m_image.bytes).subspan(index * kBlockSize, kBlockSize);
    };
    const auto chunkAddress = [](std::size_t index) {
        return kS29ImageAddress + static_cast<std::uint32_t>(index * kBlockSize);
    };

    m_transfer.beginStep(msg::kWriting, progressMax);
    for (std::size_t i = 0; i < kImageChunkCount; ++i) {
        if (m_transfer.writeChunk(chunkAddress(i), chunk(i)) == Step::Failed) return Step::Failed;
    }
    m_transfer.beginStep(msg::kReading, progressMax);
    // Drops bytes already waiting, so nothing left from the write phase is read as read-back data.
    m_connection.port().Purge();
    for (std::size_t i = 0; i < kImageChunkCount; ++i) {
        if (m_transfer.verifyChunk(chunkAddress(i), chunk(i)) == Step::Failed) return Step::Failed;
    }

    m_ui.showMessage(msg::kTransmitSuccess);
    m_ui.setProgressPosition(0);
    m_connection.closePort();
    window.setWriteEnabled(true);
    m_ui.setStatusText(msg::kReady);
    return Step::Done;
}

} // namespace nv
