#pragma once
// One unit on one port, with the whole core stack a window would give it:
// its own image, serial port, frame layer, connection, block transfer and
// image programming. Sessions share nothing, so several run at once, one
// thread each.
//
// Each operation runs the core's own command and turns its result into an
// outcome with an exit code: the unit refused or did not keep the data (1),
// or the port or the line failed (3).

#include "cli/exit_code.h"
#include "cli/port_target.h"
#include "config/unit_image.h"
#include "link/block_transfer.h"
#include "link/comm_port.h"
#include "link/image_programming.h"

#include <string>

namespace nv::cli {

struct Outcome {
    ExitCode code = ExitCode::Done;
    std::string detail;
    bool ok() const { return code == ExitCode::Done; }
};

// What the connection reports to a window, kept for the command line.
class SessionWindow : public DeviceWindow {
public:
    explicit SessionWindow(int comIndex) : m_comIndex(comIndex) {}
    void setWriteEnabled(bool) override {}
    void setReadEnabled(bool) override {}
    void setResetEnabled(bool) override {}
    void setVersionCaption(const std::string& caption) override { versionCaption = caption; }
    void closeMainWindow() override { oldModel = true; }
    void refreshWindowFromImage() override {}
    int comPortIndex() const override { return m_comIndex; }

    std::string versionCaption;
    bool oldModel = false;  // identification met the model this tool must not touch

private:
    int m_comIndex;
};

struct Identity {
    std::string modelName;       // empty for an unprogrammed model record
    std::string firmware;        // "1.05", empty when the unit has none
    std::uint16_t configSum = 0;   // of the configuration block the unit holds
    std::uint16_t recordSum = 0;   // the sum its model record carries
    bool identified = false;     // the core's identification passed
    bool complete = false;       // the unit's blocks were read: the fields above hold
};

// An image ready to take a whole unit: Read leaves a block it holds as all
// 0xFF unread, so the start-up image is the starting point.
UnitImage freshImage();

class UnitSession {
public:
    UnitSession(const PortTarget& target, UiHooks& hooks, WireTap* tap);
    ~UnitSession();
    UnitSession(const UnitSession&) = delete;
    UnitSession& operator=(const UnitSession&) = delete;

    const PortTarget& target() const { return m_target; }
    UnitImage& image() { return m_image; }

    // The port opens now (3 when it does not: missing, busy, not permitted).
    Outcome checkPort();
    // The core's identification, then a read for the model name and sums.
    Outcome identify(Identity& identity);
    // Identification as the window's Link runs it before a write; only a
    // unit of the model this tool must not touch stops the command.
    Outcome identifyForWrite();
    // The unit's blocks into image().
    Outcome read();
    // image() to the unit, every block read back; the port stays open for reset().
    Outcome write();
    // The reset text; opens the port when no write left it open.
    Outcome reset();
    Outcome programImage(const ProgramImage& image, const std::string& fileName);
    void closePort();

private:
    Outcome failed(const std::string& what);

    PortTarget m_target;
    UnitImage m_image;
    SessionWindow m_window;
    TCommPort m_port;
    FrameLayer m_frames;
    Connection m_connection;
    BlockTransfer m_transfer;
    ImageProgramming m_programming;
};

} // namespace nv::cli
