/*
 * UnitSession holds one port and the link objects for one unit: a port, frames over it, a
 * connection over the frames with one image and window, and transfer and programming over the
 * connection. Every operation reports through the connection's last result, which outcomeOf turns
 * into an exit code and a sentence naming the failed step. link does the handshake with retries
 * and keeps the identification verdict for the command to judge. read and write remember the image
 * moved for later description. The free helpers give a startup image and the outcome of a stop.
 */
#include "cli/unit_session.h"

#include "cli/interrupts.h"
#include "link/connection_attempts.h"
#include "link/device_read.h"

#include <array>
#include <cstdio>

namespace nv::cli {

namespace {

// Five hex digits, zero-padded: 0x1A gives "0x0001A"; a longer address keeps all its digits.
std::string hexAddress(std::uint32_t address) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%05X", address);
    return text;
}


} // namespace

// Used by every session and by loadTable, so a table always starts from the startup contents
// before its bytes are laid over them.
UnitImage freshImage() {
    UnitImage image;
    image.buildStartupImage();
    return image;
}

Outcome stoppedOutcome() {
    // A stop before the unit is touched counts as a refusal, with stopped set so that the result
    // names it "stopped".
    Outcome o{ExitCode::Refused, "stopped by " + interruptName() + " before the unit was touched"};
    o.stopped = true;
    return o;
}

Outcome outcomeOf(const DeviceResult& r, const std::string& what) {
    Outcome o;
    o.kind = r.kind;
    switch (r.kind) {
    // Ok returns the default outcome, with only its kind set.
    case DeviceResultKind::Ok: return o;
    case DeviceResultKind::PortNotOpened:
        o = {ExitCode::LinkFailure, what + " failed: the port could not be opened (" + r.detail + ")", r.kind};
        break;
    case DeviceResultKind::NoHandshake:
        o = {ExitCode::LinkFailure,
             what + " failed (Connection Fail !): the unit did not answer the handshake" + r.detail +
                 ". Check that the unit is powered, that the cable is plugged in at both ends and that this is its port",
             r.kind};
        break;
    case DeviceResultKind::NoAnswer: {
        // The reset is no framed request: the result names it in its detail.
        const std::string unanswered = r.command == 0 && !r.detail.empty()
                                           ? r.detail
                                           : requestName(r.command) + " request at " + hexAddress(r.address);
        o = {ExitCode::LinkFailure,
             what + " failed: the unit did not answer the " + unanswered + ". Check the cable, the power and the port, then try again",
             r.kind};
        break;
    }
    case DeviceResultKind::Damaged:
        // A damaged read-back leaves the unit's content unknown, as a mismatch does.
        o = {r.unitChanged ? ExitCode::Refused : ExitCode::LinkFailure,
             what + " failed: the unit's answer to the read at " + hexAddress(r.address) +
                 " arrived damaged (bytes lost, added or altered on the line). Check the cable, then try again",
             r.kind};
        break;
    case DeviceResultKind::Refused:
        o = {ExitCode::Refused,
             what + " failed: the unit refused the " + requestName(r.command) + " request at " + hexAddress(r.address) +
                 ". Check that it is an NV820 Zeda ready to be programmed",
             r.kind};
        break;
    case DeviceResultKind::ReadBackDiffers:
        o = {ExitCode::Refused,
             what + " failed: the block at " + hexAddress(r.address) +
                 " came back whole but different from what was written. Try again; if it keeps failing, the unit's "
                 "memory is at fault",
             r.kind};
        break;
    case DeviceResultKind::PortLost:
        o = {ExitCode::LinkFailure, what + " failed: the port was lost (" + r.detail + "). Check the cable and the adapter",
             r.kind};
        break;
    case DeviceResultKind::OldModel:
        o = {ExitCode::Refused, msg::kOldModelNotWritten, r.kind};
        break;
    case DeviceResultKind::WrongModel:
        o = {ExitCode::Refused, "the unit's model record names \"" + r.detail + "\", not NV820Dizi", r.kind};
        break;
    case DeviceResultKind::RecordSumMismatch:
        o = {ExitCode::Refused, "the unit's model record does not check out against its configuration (EEPROMs data Error !)",
             r.kind};
        break;
    case DeviceResultKind::NoConfiguration:
        o = {ExitCode::Refused,
             "the unit holds no configuration: its memory is erased or only partly written. Write a table to it before use",
             r.kind};
        break;
    }
    return o;
}

// Each member is built from ones before it in this list. Members are initialised in declaration
// order, so the declarations must follow the same order.
UnitSession::UnitSession(const PortTarget& target, UiHooks& hooks, WireTap* tap)
    : m_target(target),
      m_image(freshImage()),
      m_window(target.comIndex),
      m_port(target.openPath, target.portsFolder),
      m_frames(m_port, hooks),
      m_connection(m_frames, m_image, m_window),
      m_transfer(m_connection),
      m_programming(m_connection, m_transfer) {
    // The tap may be null, and then nothing is traced.
    m_port.setWireTap(tap);
}

UnitSession::~UnitSession() {
    closePort();
    // The tap is cleared, so the port keeps no pointer to a tap its owner frees after the session.
    m_port.setWireTap(nullptr);
}

void UnitSession::closePort() {
    try {
        // Called both by runOne and by the destructor. Errors from a device that has gone are
        // swallowed here.
        m_port.release();
    } catch (const ECommError&) {
        // A device that has gone may refuse to close; the system releases it.
    }
}

bool UnitSession::unitChanged() const {
    const DeviceResult& r = m_connection.lastResult();
    // A refused erase left the unit untouched, whatever the result's flag says.
    if (r.kind == DeviceResultKind::Refused && r.command == cmd::kErase) return false;
    return r.unitChanged;
}

Outcome UnitSession::result(const std::string& what) { return outcomeOf(m_connection.lastResult(), what); }

Outcome UnitSession::checkPort() {
    // The same rule as `nv820 ports` and the window: a ports folder whose
    // links are not used sends no port anywhere.
    if (!m_target.refusal.empty())
        return {ExitCode::LinkFailure, m_target.refusal, DeviceResultKind::PortNotOpened};
    if (const auto missing = missingDeviceText(m_target))
        return {ExitCode::LinkFailure, *missing, DeviceResultKind::PortNotOpened};
    try {
        m_port.acquire();
        return {};
    } catch (const ECommError& e) {
        return {ExitCode::LinkFailure, openFailureText(m_target, e), DeviceResultKind::PortNotOpened};
    }
}

// Opens the port if needed, tries one handshake and always closes again, even on a port error, so
// the next probe starts from a closed port.
bool UnitSession::answersHandshake() {
    try {
        if (!m_port.IsOpen() && !m_connection.openPort()) return false;
        m_port.Purge();
        const bool answered = m_connection.Handshake();
        m_connection.closePort();
        return answered;
    } catch (const ECommError&) {
        m_connection.closePort();
        return false;
    }
}

Outcome UnitSession::link(int attempts) {
    // Cleared first, so a failed link leaves no verdict from an earlier call.
    m_identification = {};
    bool answered = false;
    try {
        if (!m_connection.openPort()) return result("Connect");
        m_port.Purge();
        // With attempts = 3 there are at most three handshakes with two pauses between them. With
        // attempts of 0 or less there are none, and the unit is reported as not answering "after 0
        // attempts".
        for (int i = 0; i < attempts && !answered && !interruptRequested(); ++i) {
            if (i > 0) m_frames.hooks().sleepMs(kAttemptIntervalMs);
            answered = m_connection.Handshake();
        }
    } catch (const ECommError& e) {
        // After a port error the connection is abandoned, and the result reports what the
        // connection recorded.
        m_connection.abandonAfterPortError(e);
        return result("Connect");
    }
    if (!answered) {
        m_connection.closePort();
        // The detail begins with a space, so the sentence reads "...did not answer the handshake
        // after 3 attempts. Check...".
        return outcomeOf({DeviceResultKind::NoHandshake, " after " + std::to_string(attempts) + " attempts"}, "Connect");
    }
    m_connection.Identify();
    m_identification = m_connection.lastResult();
    // These four kinds are verdicts on the unit, and the port is left open for the job. Any other
    // kind is a failure of the identification itself.
    switch (m_identification.kind) {
    case DeviceResultKind::Ok:
    case DeviceResultKind::OldModel:
    case DeviceResultKind::WrongModel:
    case DeviceResultKind::RecordSumMismatch:
        return {};  // a verdict on the unit, for the command to judge
    default:
        return outcomeOf(m_identification, "Identification");
    }
}

Outcome UnitSession::read() {
    m_transfer.ReadDevice();
    Outcome o = result("Read");
    // A read keeps its image only when it succeeded. A write keeps it whatever happened, since
    // that is what was sent.
    if (o.ok()) m_moved = m_image;
    return o;
}

Outcome UnitSession::write() {
    m_transfer.WriteDevice();
    m_moved = m_image;
    return result("Write");
}

Outcome UnitSession::reset() {
    // Opens the port when it is closed, and closes it after the reset either way.
    if (!m_port.IsOpen() && !m_connection.openPort()) return result("Reset");
    m_connection.SendReset();
    m_connection.closePort();
    return result("Reset");
}

Outcome UnitSession::programImage(const ProgramImage& image, const std::string& fileName) {
    m_programming.WriteImage(image, fileName);
    return result("Image programming");
}

std::string UnitSession::readFirmwareVersion() {
    try {
        // An empty string means no version could be read: no connection, a failed read or a port
        // error.
        if (!m_connection.Connect()) return {};
        std::array<Byte, 2> version{};
        const ReadOutcome r = readFromUnit(m_frames, kFirmwareVersionAddress, version, m_connection.responseBuffer());
        m_connection.closePort();
        return r == ReadOutcome::Ok ? firmwareCaption(version[0], version[1]) : std::string();
    } catch (const ECommError& e) {
        m_connection.abandonAfterPortError(e);
        return {};
    }
}

Outcome UnitSession::readImageArea(S29Image& bytes) {
    // Cleared first, so a failure left from an earlier operation cannot be reported as this read's
    // result.
    m_connection.setResult({});
    try {
        if (!m_connection.Connect()) return result("Image read");
        UiHooks& ui = m_frames.hooks();
        ui.setStatusText(msg::kReading);
        ui.setProgressMax(static_cast<int>(kS29ImageSize));
        ui.setProgressPosition(0);
        for (std::size_t i = 0; i < kImageChunkCount; ++i) {
            // A whole area takes half a minute on a paced line: a stop acts between reads.
            if (interruptRequested()) {
                m_connection.closePort();
                return stoppedOutcome();
            }
            // Chunk i is read from the base address plus i blocks and stored at the same offset in
            // bytes. For example, i = 2 reads base + 2 * kBlockSize into bytes[2 * kBlockSize, 3 *
            // kBlockSize).
            const auto address = kS29ImageAddress + static_cast<std::uint32_t>(i * kBlockSize);
            const auto chunk = std::span(bytes).subspan(i * kBlockSize, kBlockSize);
            const ReadOutcome r = readFromUnit(m_frames, address, chunk, m_connection.responseBuffer());
            // A damaged chunk is recorded with its own address. A link failure takes the
            // connection's request failure, so the result names what went unanswered.
            if (r == ReadOutcome::Damaged) m_connection.setResult({DeviceResultKind::Damaged, {}, cmd::kRead, address});
            if (r == ReadOutcome::LinkFailed) m_connection.setResult(m_connection.requestFailure());
            if (r != ReadOutcome::Ok) {
                m_connection.closePort();
                return result("Image read");
            }
        }
        ui.setProgressPosition(0);
        ui.setStatusText(msg::kReady);
        m_connection.closePort();
    } catch (const ECommError& e) {
        m_connection.abandonAfterPortError(e);
    }
    // On success this is the Ok result cleared at the start. After a port error it is whatever the
    // connection recorded.
    return result("Image read");
}

} // namespace nv::cli
