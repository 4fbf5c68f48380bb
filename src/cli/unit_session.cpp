#include "cli/unit_session.h"

#include <algorithm>

namespace nv::cli {

namespace {
constexpr std::uint8_t kRejected = 0x15;
} // namespace

UnitImage freshImage() {
    UnitImage image;
    image.buildStartupImage();
    return image;
}

UnitSession::UnitSession(const PortTarget& target, UiHooks& hooks, WireTap* tap)
    : m_target(target),
      m_image(freshImage()),
      m_window(target.comIndex),
      m_port(target.portsFolder),
      m_frames(m_port, hooks),
      m_connection(m_frames, m_image, m_window),
      m_transfer(m_connection),
      m_programming(m_connection, m_transfer) {
    m_port.setWireTap(tap);
}

UnitSession::~UnitSession() {
    closePort();
    m_port.setWireTap(nullptr);
}

void UnitSession::closePort() { m_connection.closePort(); }

Outcome UnitSession::failed(const std::string& what) {
    // A write's read-back that differed is the one failure that leaves the
    // port open: the unit answered, but does not hold what was sent.
    if (m_port.IsOpen()) {
        closePort();
        return {ExitCode::Refused, what + " failed: what the unit sent back differs from what was written (or arrived damaged). "
                                          "Try again; if it keeps failing, check the cable, then the unit's memory"};
    }
    // The acknowledgement of the last request is at the start of the frame
    // buffer: a rejection is the unit's answer, not a failed line.
    if (m_frames.frameBuffer()[1] == kRejected)
        return {ExitCode::Refused, what + " failed: the unit refused the request. Check that it is an NV820 Zeda ready to be programmed"};
    return {ExitCode::LinkFailure, what + " failed: the unit did not answer, or its answer arrived damaged. Check the cable, "
                                          "the power and the port, then try again"};
}

Outcome UnitSession::checkPort() {
    if (const auto problem = portProblem(m_target)) return {ExitCode::LinkFailure, *problem};
    return {};
}

Outcome UnitSession::identifyForWrite() {
    if (m_connection.Identify()) return {};
    if (m_window.oldModel)
        return {ExitCode::Refused, "the unit is an NV800, which this tool must not program; nothing was written"};
    return {};
}

Outcome UnitSession::identify(Identity& identity) {
    identity.identified = m_connection.Identify();
    if (m_window.oldModel) return {ExitCode::Refused, "the unit is an NV800, not an NV820 Zeda"};
    if (Outcome r = read(); !r.ok()) return r;
    const auto& record = m_image.modelImage;
    const auto nameEnd = std::find(record.begin(), record.begin() + model::kNameSize, Byte{0});
    if (!isBlank(std::span(record).first(model::kNameSize))) identity.modelName.assign(record.begin(), nameEnd);
    identity.firmware = m_window.versionCaption;
    identity.configSum = m_image.configSum();
    identity.recordSum = static_cast<std::uint16_t>(record[model::kSumLow] | (record[model::kSumHigh] << 8));
    identity.complete = true;
    if (!identity.identified)
        return {ExitCode::Refused, "the unit's model record does not check out against its configuration (see above); "
                                   "a write of a good table file puts it right"};
    return {};
}

Outcome UnitSession::read() {
    if (m_transfer.ReadDevice()) return {};
    return failed("Read");
}

Outcome UnitSession::write() {
    if (m_transfer.WriteDevice()) return {};
    return failed("Write");
}

Outcome UnitSession::reset() {
    if (!m_port.IsOpen() && !m_connection.openPort())
        return {ExitCode::LinkFailure, "Reset failed: the port could not be opened"};
    const bool acknowledged = m_connection.SendReset();
    closePort();
    if (acknowledged) return {};
    return {ExitCode::LinkFailure, "Reset failed: the unit did not acknowledge the reset. Check the cable and the power"};
}

Outcome UnitSession::programImage(const ProgramImage& image, const std::string& fileName) {
    if (m_programming.WriteImage(image, fileName)) return {};
    return failed("Image programming");
}

} // namespace nv::cli
