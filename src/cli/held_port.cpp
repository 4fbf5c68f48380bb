/*
 * Implements HeldPort, a ByteLink that keeps one TCommPort open while the core opens and closes
 * its link between steps. acquire opens the device at the link's usual rate and framing. OpenWith
 * opens the device if it is not open, reopens it only when the rate or framing changes, and marks
 * the core's view open. Close only clears that view flag, and release closes the device itself.
 * Each byte operation first checks that both the view and the device are open.
 */
#include "cli/held_port.h"

#include "link/connection.h"

#include <utility>

namespace nv::cli {

HeldPort::HeldPort(std::string device, std::string portsFolder)
    : m_device(std::move(device)), m_port(std::move(portsFolder)) {}

void HeldPort::acquire() {
    // Calling it again while the device is open does nothing, so the port is never reopened behind
    // the core's back.
    if (m_port.IsOpen()) return;
    m_port.OpenWith(kLinkBaudRate, m_device, kLinkFraming8N2);
    m_rate = kLinkBaudRate;
    m_framing = kLinkFraming8N2;
}

void HeldPort::release() {
    m_viewOpen = false;
    m_port.Close();
}

// The name the core passes is ignored; m_device, resolved when the port was built, is always the
// one opened.
void HeldPort::OpenWith(std::uint32_t rate, const std::string&, int framing) {
    if (!m_port.IsOpen()) {
        m_port.OpenWith(rate, m_device, framing);
    } else if (rate != m_rate || framing != m_framing) {
        // Every step of the link runs at one rate; another one reopens the held device.
        m_port.Close();
        m_port.OpenWith(rate, m_device, framing);
    }
    m_rate = rate;
    m_framing = framing;
    m_viewOpen = true;
}

void HeldPort::requireOpen() const {
    // Throws even while the device is still held, whenever the core has closed its view, so no
    // step talks on a link it believes closed.
    if (!IsOpen()) throw ECommError(commerr::kNotOpen, 0);
}

void HeldPort::Write(const std::uint8_t* buffer, std::uint32_t count) {
    requireOpen();
    m_port.Write(buffer, count);
}

std::uint32_t HeldPort::BytesWaiting() {
    requireOpen();
    return m_port.BytesWaiting();
}

std::uint8_t HeldPort::ReadByte() {
    requireOpen();
    return m_port.ReadByte();
}

void HeldPort::Purge() {
    requireOpen();
    m_port.Purge();
}

bool HeldPort::WaitForByte(std::chrono::milliseconds timeout) {
    requireOpen();
    return m_port.WaitForByte(timeout);
}

} // namespace nv::cli
