// The part of TCommPort that is the same on every platform: state checks,
// the framing table and the order of steps. The backends (comm_port_posix.cpp,
// comm_port_win32.cpp) supply the sys* calls.

#include "link/comm_port.h"

#include "link/port_names.h"
#include "link/serial_devices.h"

#include <cerrno>
#include <utility>

namespace nv {

TCommPort::TCommPort() : TCommPort(defaultPortsFolder()) {}

TCommPort::TCommPort(std::string portsFolder) : m_portsFolder(std::move(portsFolder)) {}

TCommPort::~TCommPort() {
    // A destructor must not throw; a port that cannot be closed at program end
    // is released by the system anyway.
    try {
        Close();
    } catch (const ECommError&) {
    }
}

std::string TCommPort::deviceName() const {
    // A port that was opened is named by the device it opened, not by what
    // its name leads to now: a link changed since must not name another one.
    if (!m_device.empty()) return m_device;
    return portDeviceName(m_portName, m_portsFolder);
}

void TCommPort::Open() {
    if (m_open) return;
    // A COM link in a folder others may change could lead anywhere.
    if (PortDevice resolved = resolvePortDevice(m_portName, m_portsFolder); !resolved.refusal.empty()) {
        ECommError refused(commerr::kOpen, EPERM);
        refused.Device = std::move(resolved.refusal);
        throw refused;
    }
    // Looked up once: the open and every message after it use this device.
    m_device.clear();
    m_device = deviceName();
    onDevice([this] { sysOpen(); });
    m_open = true;
}

void TCommPort::Close() {
    if (!m_open) return;
    onDevice([this] { sysClose(); });
    m_open = false;
}

void TCommPort::SetBaudRate(std::uint32_t rate) {
    const std::uint32_t previous = m_baudRate;
    m_baudRate = rate;
    if (!m_open) return;
    if (const std::uint32_t error = sysApplyBaudRate(); error != 0) {
        m_baudRate = previous;
        throw ECommError(commerr::kBaudRate, error);
    }
}

void TCommPort::SetPortName(const std::string& name) {
    if (m_open) throw ECommError(commerr::kNameWhileOpen, 0);
    m_portName = name;
    m_device.clear();
}

void TCommPort::OpenWith(std::uint32_t rate, const std::string& name, int framing) {
    switch (framing) {
    case 0: m_byteSize = 7; m_parity = 2; m_stopBits = 2; break;
    case 1: m_byteSize = 8; m_parity = 0; m_stopBits = 0; break;
    default: m_byteSize = 8; m_parity = 0; m_stopBits = 2; break;
    }
    Close();
    SetBaudRate(rate);
    SetPortName(name);
    Open();
}

void TCommPort::Write(const std::uint8_t* buffer, std::uint32_t count) {
    if (!m_open) throw ECommError(commerr::kNotOpen, 0);
    if (count == 0 || buffer == nullptr) return;
    onDevice([&] { sysWrite(buffer, count); });
    if (m_tap != nullptr) m_tap->sent(buffer, count);
}

std::uint8_t TCommPort::ReadByte() {
    if (!m_open) throw ECommError(commerr::kNotOpen, 0);
    const std::uint8_t byte = onDevice([this] { return sysReadByte(); });
    if (m_tap != nullptr) m_tap->received(byte);
    return byte;
}

std::uint32_t TCommPort::BytesWaiting() {
    if (!m_open) throw ECommError(commerr::kNotOpen, 0);
    return onDevice([this] { return sysBytesWaiting(); });
}

void TCommPort::Purge() {
    if (!m_open) throw ECommError(commerr::kNotOpen, 0);
    onDevice([this] { sysPurge(); });
}

bool TCommPort::WaitForByte(std::chrono::milliseconds timeout) {
    if (!m_open) throw ECommError(commerr::kNotOpen, 0);
    return onDevice([&] { return sysBytesWaiting() > 0 || sysWaitForByte(timeout); });
}

} // namespace nv
