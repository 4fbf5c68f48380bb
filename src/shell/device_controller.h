#pragma once
// The window's side of the unit: the one serial port of the program, the
// frame layer, connection and transfers on it, kept for the life of the
// window (the frame counter and the attempt count run on across commands),
// and the device commands Link, Reset, Write and Read.

#include "link/device_window.h"

#include <functional>
#include <memory>
#include <string>

class QAction;
class QLabel;
class QPushButton;
class QWidget;

namespace nv {

class BlockTransfer;
class ByteLink;
class Connection;
class ConnectionAttempts;
class FrameLayer;
class ImageProgramming;
class TfrmConn;
class UiHooks;
struct DeviceResult;
struct ProgramImage;
struct UnitImage;

class DeviceController : public DeviceWindow {
public:
    // The controls the device operations enable and fill, and what else they
    // ask of the window.
    struct WindowParts {
        QAction* write = nullptr;
        QAction* read = nullptr;
        QPushButton* reset = nullptr;
        QLabel* version = nullptr;
        std::function<void()> close;
        std::function<void()> refreshFromImage;
        // A Write of the table image ended in "Transmit Success!".
        std::function<void()> written;
        std::function<int()> comPortIndex;
    };

    DeviceController(std::unique_ptr<ByteLink> port, UiHooks& hooks, UnitImage& image, WindowParts parts);
    ~DeviceController() override;

    ByteLink& port() { return *m_port; }
    // Whether a command is waiting for the unit.
    bool busy() const;

    // The Connection dialog, which opens the port and identifies the unit.
    TfrmConn* createConnectionDialog(QWidget* parent);
    // After the dialog closed: what its identification found stands for
    // this unit on this port until the port changes or a command loses it.
    void linkEnded();
    void reset();
    // The table image, or in S29 Mode the image file named fileName.
    void write();
    void writeImage(const ProgramImage& image, const std::string& fileName);
    void read();

    // DeviceWindow
    void setWriteEnabled(bool enabled) override;
    void setReadEnabled(bool enabled) override;
    void setResetEnabled(bool enabled) override;
    void setVersionCaption(const std::string& caption) override;
    void closeMainWindow() override;
    void refreshWindowFromImage() override;
    int comPortIndex() const override;

private:
    // What the window knows of the unit behind the chosen port.
    enum class Verdict { Unknown, MayProgram, MustNotProgram };
    // Before anything is erased: identifies the unit where that has not been
    // done on this port, and refuses an NV800 whatever the path to Write.
    bool mayProgram();
    bool identifyBeforeWrite();
    void refuseOldModel();
    void judge(const DeviceResult& identification);
    // After a transfer: a unit that stopped answering may be another one next time.
    void afterTransfer();

    WindowParts m_parts;
    Verdict m_verdict = Verdict::Unknown;
    int m_verdictPort = -1;
    // Identification run by Write: its finding is the Write's to act on, and
    // it holds the commands back as a transfer does.
    bool m_identifyingForWrite = false;
    std::unique_ptr<ByteLink> m_port;
    std::unique_ptr<FrameLayer> m_frames;
    std::unique_ptr<Connection> m_connection;
    std::unique_ptr<ConnectionAttempts> m_attempts;
    std::unique_ptr<BlockTransfer> m_transfer;
    std::unique_ptr<ImageProgramming> m_imaging;
};

} // namespace nv
