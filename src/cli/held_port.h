#pragma once
// One unit's port for one whole operation: the COM entry is resolved once,
// the device opened and locked once, and that one descriptor serves every
// step (handshake, identification, backup, write, read-back, reset). The
// core opens and closes its port between steps, as the window does; here
// those calls only open and close the core's view of it, so no other
// program can take the port, and no link changed meanwhile can send the
// table to another unit.

#include "link/byte_link.h"
#include "link/comm_port.h"

#include <string>

namespace nv::cli {

class HeldPort : public ByteLink {
public:
    // device: the device file, resolved once by the caller.
    HeldPort(std::string device, std::string portsFolder);

    // Opens and locks the device for good. Raises ECommError when it cannot.
    void acquire();
    // Closes the device; the core's view is closed too.
    void release();
    bool held() const { return m_port.IsOpen(); }
    const std::string& device() const { return m_device; }

    void setWireTap(WireTap* tap) { m_port.setWireTap(tap); }

    // Opens the core's view, acquiring the device first if need be; the name
    // the core asks for is the one resolved at the start.
    void OpenWith(std::uint32_t rate, const std::string& name, int framing) override;
    void Close() override { m_viewOpen = false; }
    bool IsOpen() const override { return m_viewOpen && m_port.IsOpen(); }

    void Write(const std::uint8_t* buffer, std::uint32_t count) override;
    std::uint32_t BytesWaiting() override;
    std::uint8_t ReadByte() override;
    void Purge() override;
    bool WaitForByte(std::chrono::milliseconds timeout) override;

private:
    void requireOpen() const;

    std::string m_device;
    TCommPort m_port;
    std::uint32_t m_rate = 0;
    int m_framing = -1;
    bool m_viewOpen = false;
};

} // namespace nv::cli
