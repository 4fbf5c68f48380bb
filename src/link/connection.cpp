#include "link/connection.h"

#include "config/unit_text.h"
#include "link/byte_wait.h"
#include "link/comm_port.h"
#include "link/port_names.h"
#include "link/serial_devices.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>

namespace nv {

namespace {

constexpr std::uint8_t kHandshakeByte = 0x0E;
constexpr std::uint8_t kAck = 0x06;
constexpr std::uint8_t kEtx = 0x03;  // some units answer the handshake with it
constexpr int kRawWaitPolls = 101;
constexpr std::chrono::milliseconds kRawPoll{10};
constexpr int kSettleMs = 100;

// Fast polling holds for one request only, however that request ends.
class FastPollScope {
public:
    explicit FastPollScope(FrameLayer& frames) : m_frames(frames) { m_frames.setFastPoll(true); }
    ~FastPollScope() { m_frames.setFastPoll(false); }
    FastPollScope(const FastPollScope&) = delete;
    FastPollScope& operator=(const FastPollScope&) = delete;
private:
    FrameLayer& m_frames;
};

} // namespace

std::string firmwareCaption(Byte major, Byte minor) {
    if ((major == 0xFF && minor == 0xFF) || (major == 0 && minor == 0)) return {};
    char text[16];
    std::snprintf(text, sizeof text, "%d.%02d", major, minor);
    return text;
}

std::string portFailureText(const ECommError& error) {
    return "Communication with the unit failed (" + error.message() + "). Check the cable and the unit, then try again.";
}

std::string readErrorText(std::uint8_t htagCounter) {
    return "Read Error! Htag = " + std::to_string(htagCounter);
}

// Where the port looks COM names up: a serial port's own folder (tests give
// it theirs), the user's for any other link.
std::string Connection::portsFolder() {
    if (const auto* serial = dynamic_cast<const TCommPort*>(&port())) return serial->PortsFolder();
    return defaultPortsFolder();
}

Connection::Connection(FrameLayer& frames, UnitImage& image, DeviceWindow& window)
    : m_frames(frames), m_image(image), m_window(window) {}

DeviceResult Connection::requestFailure() const {
    DeviceResult result;
    result.command = m_frames.lastCommand();
    result.address = m_frames.lastAddress();
    result.kind = m_frames.lastRefused()   ? DeviceResultKind::Refused
                  : m_frames.lastGarbled() ? DeviceResultKind::Damaged
                                         : DeviceResultKind::NoAnswer;
    return result;
}

bool Connection::openPort() {
    const std::string portName = portNameForIndex(m_window.comPortIndex());
    m_openFailed = false;
    try {
        port().OpenWith(kLinkBaudRate, portName, kLinkFraming8N2);
        return true;
    } catch (const ECommError& e) {
        m_openFailed = true;
        std::string text = e.Code == commerr::kOpen ? msg::kOpenPortInUse : msg::kOpenPortFailed;
        // "Port already in use?" sends a user without access to the device,
        // or whose adapter is not plugged in, looking for another program;
        // say what is really wrong and the fix.
        const int error = static_cast<int>(e.SystemError);
        const std::string device = e.Device.empty() ? resolvePortDevice(portName, defaultPortsFolder()).path : e.Device;
        std::string advice = openFailureAdvice(error, device);
        if (advice.empty()) advice = absentDeviceReason(error, portName, portsFolder());
        if (!advice.empty()) text += "\n\n" + advice;
        // message() names the device already when the port knew it.
        m_result = {DeviceResultKind::PortNotOpened,
                    e.message() + (device.empty() || !e.Device.empty() ? "" : " (" + device + ")")};
        hooks().showMessage(text);
        return false;
    }
}

void Connection::closePort() {
    try {
        port().Close();
    } catch (const ECommError&) {
        // A port whose device has gone may refuse to close; nothing more can be done with it.
    }
}

bool Connection::Connect() {
    if (!openPort()) return false;
    hooks().sleepMs(kSettleMs);
    port().Purge();
    m_frames.clearLinkError();
    {
        FastPollScope fast(m_frames);
        m_frames.SendRequest(cmd::kConnect, 0);
    }
    if (m_frames.linkError()) {
        m_result = requestFailure();
        closePort();
        return false;
    }
    return true;
}

bool Connection::Handshake() {
    if (!port().IsOpen()) return false;
    port().Write(&kHandshakeByte, 1);
    if (!awaitByte(port(), hooks(), kRawPoll, kRawWaitPolls)) {
        port().Purge();
        return false;
    }
    const std::uint8_t answer = port().ReadByte();
    if (answer != kAck && answer != kEtx) return false;
    port().Purge();
    return true;
}

void Connection::abandonAfterPortError(const ECommError& error) {
    m_result = {DeviceResultKind::PortLost, error.message()};
    closePort();
    m_frames.markLinkError();
    hooks().setProgressPosition(0);
    hooks().setStatusText(msg::kReady);
    hooks().showMessage(portFailureText(error));
}

void Connection::showReadError() {
    hooks().setProgressPosition(0);
    hooks().setStatusText(msg::kReady);
    hooks().showMessage(readErrorText(m_frames.htagCounter()));
}

bool Connection::Identify() {
    m_result = {};
    // An old model found before ended the program, unless the user kept the
    // window open to save their work; each identification judges anew.
    m_programEnding = false;
    try {
        return identifyUnit();
    } catch (const ECommError& e) {
        abandonAfterPortError(e);
        return false;
    }
}

bool Connection::identifyUnit() {
    closePort();
    if (!connectForIdentify()) return false;
    m_frames.clearLinkError();
    m_result = {};  // a first connect refused and a second answered is no failure

    // The unit's own copies, never the image: identification changes nothing
    // in it but the firmware version.
    std::array<Byte, kModelRecordSize> record{};
    Block config{};
    std::array<Byte, 2> firmware{};
    UiHooks& ui = hooks();
    if (!readForIdentify(msg::kReading, 2, kModelRecordAddress, record)) return false;
    if (!readForIdentify(msg::kReading, static_cast<int>(kBlockSize), kConfigAddress, config)) return false;
    if (!acceptModel(judgeModelRecord(record, byteSum(config)))) return false;

    ui.setProgressPosition(0);
    if (!readForIdentify(msg::kReady, 2, kFirmwareVersionAddress, firmware)) return false;
    m_image.setConfigByte(cfg::kFirmwareMajor, firmware[0]);
    m_image.setConfigByte(cfg::kFirmwareMinor, firmware[1]);

    ui.setProgressPosition(0);
    ui.setStatusText(msg::kReady);
    closePort();
    m_window.setVersionCaption(firmwareCaption(firmware[0], firmware[1]));

    ui.setProgressPosition(0);
    ui.setStatusText(msg::kReady);
    if (m_frames.linkError()) m_result = requestFailure();
    return !m_frames.linkError();
}

bool Connection::connectForIdentify() {
    // A port that would not open has been reported; opening it again would
    // only say so twice.
    if (Connect() || (!m_openFailed && Connect())) return true;
    UiHooks& ui = hooks();
    ui.setStatusText(msg::kError);
    closePort();
    ui.setProgressPosition(0);
    ui.setStatusText(msg::kReady);
    return false;
}

bool Connection::readForIdentify(const char* status, int progressMax, std::uint32_t address, std::span<Byte> into) {
    UiHooks& ui = hooks();
    ui.setStatusText(status);
    ui.setProgressMax(progressMax);
    ui.setProgressPosition(0);
    port().Purge();
    const ReadOutcome outcome = readFromUnit(m_frames, address, into, m_response);
    if (outcome == ReadOutcome::Ok) return true;
    m_result = outcome == ReadOutcome::Damaged ? DeviceResult{DeviceResultKind::Damaged, {}, cmd::kRead, m_frames.lastAddress()}
                                               : requestFailure();
    if (outcome == ReadOutcome::Damaged) showReadError();
    closePort();
    return false;
}

bool Connection::acceptModel(const ModelJudgement& unit) {
    UiHooks& ui = hooks();
    switch (unit.verdict) {
    case ModelVerdict::Ours:
    case ModelVerdict::Unprogrammed:
        return true;
    case ModelVerdict::SumMismatch:
        ui.setProgressPosition(0);
        ui.setStatusText(msg::kReady);
        m_result = {DeviceResultKind::RecordSumMismatch, {}};
        ui.showMessage(msg::kEepromDataError);
        break;
    case ModelVerdict::Refused:
        m_result = {DeviceResultKind::OldModel, unit.name};
        ui.showMessage(msg::kOldModel);
        closePort();
        m_programEnding = true;
        m_window.closeMainWindow();
        return false;
    case ModelVerdict::OtherModel:
        ui.setProgressPosition(0);
        ui.setStatusText(msg::kReady);
        m_result = {DeviceResultKind::WrongModel, unit.name};
        // The unit's bytes, shown as its code page shows them.
        ui.showMessage(msg::kWrongModelPrefix + utf8FromUnitText(unit.name));
        break;
    }
    closePort();
    return false;
}

bool Connection::SendReset() {
    // The reset would land in the middle of the running operation's frames.
    if (m_busy) return false;
    m_result = {};
    bool acknowledged = false;
    try {
        acknowledged = sendResetText();
    } catch (const ECommError& e) {
        abandonAfterPortError(e);
        hooks().setStatusText(msg::kResetFailed);
    }
    m_window.setResetEnabled(false);
    return acknowledged;
}

bool Connection::sendResetText() {
    UiHooks& ui = hooks();
    ui.setProgressMax(0);
    ui.setProgressPosition(0);
    ui.setStatusText(msg::kResetSending);
    if (!m_frames.WriteRaw(kResetCommand, sizeof kResetCommand)) {
        ui.setStatusText(msg::kResetFailed);
        m_result = {DeviceResultKind::PortNotOpened, "not connected"};
        ui.showMessage(msg::kResetNotConnected);
        return false;
    }
    if (awaitByte(port(), ui, kRawPoll, kRawWaitPolls) && port().ReadByte() == kAck) {
        port().Purge();
        ui.setStatusText(msg::kResetSuccess);
        return true;
    }
    ui.setStatusText(msg::kResetFailed);
    m_result = {DeviceResultKind::NoAnswer, "reset"};
    ui.showMessage(msg::kResetNoAnswer);
    return false;
}

} // namespace nv
