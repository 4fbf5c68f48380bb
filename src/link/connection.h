#pragma once
// Finding the unit on the chosen COM port and telling it apart from other
// models: the raw handshake, the framed connect request that starts every
// read and write, the identification, and the raw reset text sent after a
// successful write.

#include "config/unit_image.h"
#include "link/device_read.h"
#include "link/device_result.h"
#include "link/device_window.h"
#include "link/frame_layer.h"

#include <cstdint>
#include <span>
#include <string>
#include <utility>

namespace nv {

inline constexpr std::uint32_t kLinkBaudRate = 19200;
inline constexpr int kLinkFraming8N2 = 2;

// Texts the user sees from the connection steps.
namespace msg {
inline constexpr const char* kOpenPortInUse = "Error opening comm port. Port already in use?";
inline constexpr const char* kOpenPortFailed = "Error opening comm port.";
inline constexpr const char* kEepromDataError = "EEPROMs data Error !";
inline constexpr const char* kOldModel = "This model is not NV820 Zeda. This model is NV800 !";
// A Write or image Write refused because the unit is an NV800: the window and
// nv820 say it alike.
inline constexpr const char* kOldModelNotWritten =
    "the unit is an NV800, which this tool must not program; nothing was written";
inline constexpr const char* kWrongModelPrefix = "This model is not NV820Dizi. This model is ";
inline constexpr const char* kResetSending = "Reset....";
inline constexpr const char* kResetSuccess = "Reset Success !";
inline constexpr const char* kResetFailed = "Reset Fail !";
inline constexpr const char* kResetNotConnected =
    "Reset Fail ! The unit is not connected: write the data to it first, then reset.";
inline constexpr const char* kResetNoAnswer = "Reset Fail ! The unit did not acknowledge the reset.";
inline constexpr const char* kError = " Error";
inline constexpr const char* kReading = " Read ......";
} // namespace msg

// The reset command exactly as it goes on the wire: "CVTXREST=" and CR.
inline constexpr std::uint8_t kResetCommand[] = {0x43, 0x56, 0x54, 0x58, 0x52, 0x45, 0x53, 0x54, 0x3D, 0x0D};

// lblVersion's caption for the firmware bytes: "1.05" for 1 and 5; empty for
// an unprogrammed (0xFF 0xFF) or cleared (0 0) version.
std::string firmwareCaption(Byte major, Byte minor);

// The text shown when the port fails after it was opened (the adapter was
// pulled out, the driver gave up): the operation is abandoned.
std::string portFailureText(const ECommError& error);

class Connection {
public:
    Connection(FrameLayer& frames, UnitImage& image, DeviceWindow& window);

    // Opens the port of the chosen COM entry at 19200 8N2; on failure tells
    // the user why and returns false.
    bool openPort();
    // openPort, settle, purge, and the connect request. True leaves the port
    // open with the unit answering.
    bool Connect();
    // One raw handshake byte on the open port; true when the unit answers.
    bool Handshake();
    // Checks the unit's model record against its configuration and reads its
    // firmware version into workingConfig and lblVersion. Never raises.
    bool Identify();
    // btResetClick. Never raises. True when the unit acknowledged the reset;
    // while another operation runs, nothing is sent.
    bool SendReset();

    // After the port failed mid-operation: close it as well as it still
    // closes, reset the status and progress, and say what happened.
    void abandonAfterPortError(const ECommError& error);
    void closePort();

    // True when the last openPort failed (and told the user why): the unit
    // was never asked anything.
    bool portOpenFailed() const { return m_openFailed; }

    // True while a device operation runs. The waits let window events through,
    // and a second command started then would share the port with the first.
    bool busy() const { return m_busy; }
    // True once identification met the old model and closed the main window.
    bool programEnding() const { return m_programEnding; }

    // What the last device operation came to (see device_result.h). Each
    // operation sets it; the steps it shares (the open, the connect) record
    // their own failures in it on the way.
    const DeviceResult& lastResult() const { return m_result; }
    void setResult(DeviceResult result) { m_result = std::move(result); }
    // A request that failed, as the frame layer left it: refused, or not answered.
    DeviceResult requestFailure() const;

    FrameLayer& frames() { return m_frames; }
    ByteLink& port() { return m_frames.port(); }
    UiHooks& hooks() { return m_frames.hooks(); }
    UnitImage& image() { return m_image; }
    DeviceWindow& window() { return m_window; }
    ResponseBuffer& responseBuffer() { return m_response; }

    // Marks an operation as running for as long as it lives.
    class BusyScope {
    public:
        explicit BusyScope(Connection& c) : m_connection(c) { m_connection.m_busy = true; }
        ~BusyScope() { m_connection.m_busy = false; }
        BusyScope(const BusyScope&) = delete;
        BusyScope& operator=(const BusyScope&) = delete;
    private:
        Connection& m_connection;
    };

private:
    bool identifyUnit();
    bool connectForIdentify();
    // One block of identification; a failed read is told and closes the port.
    bool readForIdentify(const char* status, int progressMax, std::uint32_t address, std::span<Byte> into);
    // Says why a unit that is not ours is refused, and closes the port.
    bool acceptModel(const ModelJudgement& unit);
    std::string portsFolder();
    bool sendResetText();
    void showReadError();

    FrameLayer& m_frames;
    UnitImage& m_image;
    DeviceWindow& m_window;
    ResponseBuffer m_response{};
    bool m_busy = false;
    bool m_programEnding = false;
    bool m_openFailed = false;
    DeviceResult m_result;
};

// "Read Error! Htag = 133": a read-back that did not match, or arrived damaged.
std::string readErrorText(std::uint8_t htagCounter);

} // namespace nv
