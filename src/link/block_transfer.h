#pragma once
// The Write and Read commands in Normal Mode: moving the configuration,
// the pager database and the model record between the image and the unit,
// every written block read back and compared.

#include "link/connection.h"

#include <span>

namespace nv {

namespace msg {
inline constexpr const char* kBoardNotFound = "The target board is not found !";
inline constexpr const char* kTransmitSuccess = "Transmit Success!";
inline constexpr const char* kReadSuccess = "Read Sucess!";
inline constexpr const char* kNv820Warning = "This model is not NV820 Zeda. This model is NV820. \n";
inline constexpr const char* kVerifying = " Verify ......";
inline constexpr const char* kErasing = " Erase ......";
inline constexpr const char* kWriting = " Write ......";
// A write that failed once the unit began to change: the status bar, and what
// the unit may hold.
inline constexpr const char* kWriteFailedStatus = " Write failed: write again before use";
inline constexpr const char* kEraseFailed =
    "Writing failed while the unit was being erased.\n"
    "The unit may now hold no configuration and no pager database: write again before using it.";
// What a write that failed after the erase leaves, by the last block the unit
// acknowledged and gave back alike. Before that, a block may have been
// written and acknowledged without being read back: only "verified" is sure.
inline constexpr const char* kWriteFailedAfterErase =
    "Writing failed after the unit was erased; no block was verified.\n"
    "The unit may now hold no configuration and no pager database: write again before using it.";
inline constexpr const char* kWriteFailedAfterConfig =
    "Writing failed part way.\n"
    "The unit holds the new configuration but no pager database: write again before using it.";
inline constexpr const char* kWriteFailedAfterDatabase =
    "Writing failed part way.\n"
    "The unit holds the new configuration and pager database but no model record: write again before using it.";
// The status bar after a Read that did not finish: the window shows what it
// showed before.
inline constexpr const char* kReadFailedStatus = " Read failed: the window is unchanged";
inline constexpr const char* kNoConfiguration =
    "The unit holds no configuration: its configuration memory is erased, or was left only partly "
    "written. Nothing was read; write the unit before using it.";
} // namespace msg

// Progress maximum of a step that moves one frame without data.
inline constexpr int kSmallFrameProgress = 27;

class BlockTransfer {
public:
    explicit BlockTransfer(Connection& connection);

    // Write1Click in Normal Mode. Ends with Write1 enabled; after success the
    // port stays open for the reset and btReset is enabled. True when every
    // block was written and read back alike.
    bool WriteDevice();
    // Read1Click. Changes the image and the window only when every block
    // arrived whole; ends with Read1 enabled and the port closed. True when
    // the image took the unit's blocks.
    bool ReadDevice();

    // The steps of a write, shared with the programming of the S29 image.
    // Each failure ends the command as Write ends it: Write1 enabled again,
    // and the port closed, except after a read-back mismatch.
    enum class Step { Done, Failed };
    // Status text, progress maximum, progress back to 0.
    void beginStep(const char* status, int progressMax);
    // Connect, or say the board is not found and end.
    Step connectForWrite();
    // A chunk that is all 0xFF is neither written nor verified.
    Step writeChunk(std::uint32_t address, std::span<const Byte> chunk);
    Step verifyChunk(std::uint32_t address, std::span<const Byte> chunk);
    // What the user is told should the write fail from now on: what the unit
    // may hold. Null until the unit is first asked to change.
    void unitMayHold(const char* notice) { m_failureNotice = notice; }
    // After a link error: the user told that writing failed and what the unit
    // may hold, Write1 enabled, the port closed.
    Step writeFailed();
    // A port that failed during a write: closed, and the write ended as any
    // failed write ends.
    void abandonWrite(const ECommError& error);

private:
    Step writeSteps();
    Step readSteps();
    // Connect, or say the board is not found and end the command, its menu
    // item enabled again.
    Step connectOrEnd(void (DeviceWindow::*enableCommand)(bool));
    // How every failed write ends: the result marked when the unit may have
    // changed, the status and box that say so, Write1 enabled again.
    void endFailedWrite();
    // The status and box of a failed write, when the unit may have changed.
    void tellWriteFailed();
    // Marks the connection's result as left on a unit that may have changed.
    void noteUnitChanged();
    // How every failed read ends: its status, Read1 enabled again.
    void endFailedRead();
    // A block that did not arrive whole: told when damaged, the read ended, the port closed.
    Step readFailed(ReadOutcome outcome);
    // Reads back expected.size() bytes and compares; a mismatch is told and
    // leaves the port open.
    Step verify(std::uint32_t address, std::span<const Byte> expected);

    Connection& m_connection;
    FrameLayer& m_frames;
    UnitImage& m_image;
    DeviceWindow& m_window;
    UiHooks& m_ui;
    // Where Read collects the unit's blocks before they replace the image.
    Block m_configScratch{};
    Block m_databaseScratch{};
    Block m_readBack{};
    const char* m_failureNotice = nullptr;
};

} // namespace nv
