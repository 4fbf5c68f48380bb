#pragma once
// One unit on one port, with the whole core stack a window would give it:
// its own image, held port, frame layer, connection, block transfer and
// image programming. Sessions share nothing, so several run at once, one
// thread each.
//
// Each operation runs the core's own command and turns the result it
// records (link/device_result.h) into an outcome with an exit code: the unit
// refused, did not keep the data or holds something else (1), or the port or
// the line failed (3).

#include "cli/exit_code.h"
#include "cli/held_port.h"
#include "cli/port_target.h"
#include "config/unit_image.h"
#include "link/block_transfer.h"
#include "link/image_programming.h"

#include <optional>
#include <string>

namespace nv::cli {

struct Outcome {
    ExitCode code = ExitCode::Done;
    std::string detail;
    DeviceResultKind kind = DeviceResultKind::Ok;
    bool stopped = false;  // by Ctrl+C or SIGTERM, before the unit was touched
    // The result's identifier when no kind of the core names it ("differs").
    std::string name = {};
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
    void closeMainWindow() override {}
    void refreshWindowFromImage() override {}
    int comPortIndex() const override { return m_comIndex; }

    std::string versionCaption;

private:
    int m_comIndex;
};

// The Connection dialog's series: at most this many handshakes, 50 ms apart.
inline constexpr int kDefaultAttempts = 31;

// An image ready to take a whole unit: Read leaves a block it holds as all
// 0xFF unread, so the start-up image is the starting point.
UnitImage freshImage();

// The outcome of a unit stopped by a request before it was touched.
Outcome stoppedOutcome();

// The outcome for a result the core recorded; what names the operation.
Outcome outcomeOf(const DeviceResult& result, const std::string& what);

class UnitSession {
public:
    UnitSession(const PortTarget& target, UiHooks& hooks, WireTap* tap);
    ~UnitSession();
    UnitSession(const UnitSession&) = delete;
    UnitSession& operator=(const UnitSession&) = delete;

    const PortTarget& target() const { return m_target; }
    UnitImage& image() { return m_image; }

    // Opens and locks the port for the whole session (3 when it does not
    // open: missing, busy, not permitted).
    Outcome checkPort();
    // What the Link button does: the handshake, up to attempts times 50 ms
    // apart, then the core's identification. The identification's own
    // verdict (model, sums) is kept in identification(), not judged here.
    Outcome link(int attempts);
    // True when a handshake is answered now (station mode's watch).
    bool answersHandshake();
    const DeviceResult& identification() const { return m_identification; }
    const std::string& firmware() const { return m_window.versionCaption; }

    // The unit's blocks into image().
    Outcome read();
    // image() to the unit, every block read back.
    Outcome write();
    Outcome reset();
    Outcome programImage(const ProgramImage& image, const std::string& fileName);
    // The firmware version the unit reports now ("1.05"), as the
    // identification reads it; empty when it could not be read.
    std::string readFirmwareVersion();
    // The image area 0xE0000..0xEFFFF, read whole into bytes.
    Outcome readImageArea(S29Image& bytes);
    // Whether the last failed operation may have changed the unit.
    // A refused erase is not: the unit said it did not do it.
    bool unitChanged() const;
    // What the unit's record describes: the image as the last read found
    // it, or as the last write sent it (whole or not); nothing before either.
    // A copy, as a command may go on to change image() (saving it does).
    const UnitImage* movedImage() const { return m_moved ? &*m_moved : nullptr; }
    void closePort();

private:
    Outcome result(const std::string& what);

    PortTarget m_target;
    UnitImage m_image;
    SessionWindow m_window;
    HeldPort m_port;
    FrameLayer m_frames;
    Connection m_connection;
    BlockTransfer m_transfer;
    ImageProgramming m_programming;
    DeviceResult m_identification;
    std::optional<UnitImage> m_moved;
};

} // namespace nv::cli
