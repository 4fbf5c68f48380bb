#pragma once
// One serial port for synchronous, polled byte input and output. The public
// contract is the same on every platform; comm_port_posix.cpp and
// comm_port_win32.cpp each implement it, and the build picks one.
//
// Every failure raises ECommError (comm_error.h) with a code saying what
// failed and the system's error value (errno or GetLastError) taken then.

#include "link/byte_link.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace nv {

// Sees every byte the port moves, for a wire trace. Called on the thread
// that uses the port, after the bytes went out or came in.
class WireTap {
public:
    virtual ~WireTap() = default;
    virtual void sent(const std::uint8_t* bytes, std::size_t count) = 0;
    virtual void received(std::uint8_t byte) = 0;
};

class TCommPort : public ByteLink {
public:
    // portsFolder: where "COMn" names resolve on POSIX (see port_names.h);
    // ignored on Windows.
    TCommPort();
    explicit TCommPort(std::string portsFolder);
    ~TCommPort() override;
    TCommPort(const TCommPort&) = delete;
    TCommPort& operator=(const TCommPort&) = delete;

    void Open();
    void Close() override;
    bool IsOpen() const override { return m_open; }
    std::intptr_t Handle() const { return m_handle; }

    void SetBaudRate(std::uint32_t rate);
    void SetPortName(const std::string& name);
    // framing 0: 7E2, 1: 8N1, anything else: 8N2.
    void OpenWith(std::uint32_t rate, const std::string& name, int framing) override;

    void Write(const std::uint8_t* buffer, std::uint32_t count) override;
    std::uint8_t ReadByte() override;
    std::uint32_t BytesWaiting() override;
    void Purge() override;
    // Waits on the port itself, so a byte is noticed the moment it lands.
    bool WaitForByte(std::chrono::milliseconds timeout) override;

    // Null (the default) taps nothing; the tap must outlive its use here.
    void setWireTap(WireTap* tap) { m_tap = tap; }

    const std::string& PortName() const { return m_portName; }
    // The device the last Open reached (on POSIX the file a ports-folder link
    // led to then), "" before any; it names the port in every error since.
    const std::string& OpenedDevice() const { return m_device; }
    const std::string& PortsFolder() const { return m_portsFolder; }
    std::uint32_t BaudRate() const { return m_baudRate; }
    std::uint8_t ByteSize() const { return m_byteSize; }
    std::uint8_t Parity() const { return m_parity; }      // 0 none, 2 even
    std::uint8_t StopBits() const { return m_stopBits; }  // 0 one, 2 two

private:
    // Runs a call, naming this port's device in any ECommError it raises.
    template <class Call>
    decltype(auto) onDevice(Call&& call) {
        try {
            return call();
        } catch (ECommError& e) {
            e.Device = deviceName();
            throw;
        }
    }
    std::string deviceName() const;

    // Implemented once per backend.
    void sysOpen();                          // raises 8, 14, 15, 16
    void sysClose();                         // raises 11
    std::uint32_t sysApplyBaudRate();        // 0, or the system error when the driver refuses
    void sysWrite(const std::uint8_t* buffer, std::uint32_t count);  // raises 9
    std::uint8_t sysReadByte();              // raises 10
    std::uint32_t sysBytesWaiting();         // raises 18
    void sysPurge();                         // raises 12
    bool sysWaitForByte(std::chrono::milliseconds timeout);  // raises 10 when the device is gone

    bool m_open = false;
    std::string m_portName = "COM1";
    std::string m_portsFolder;
    std::string m_device;
    std::uint32_t m_baudRate = 9600;
    std::uint8_t m_byteSize = 8;
    std::uint8_t m_parity = 0;
    std::uint8_t m_stopBits = 0;
    WireTap* m_tap = nullptr;
    std::intptr_t m_handle = 0;   // fd on POSIX, HANDLE on Windows; 0 before the first Open
    // The line settings the device had when it was opened, put back when it
    // is closed, so that a terminal opened by mistake is left as it was.
    std::vector<std::uint8_t> m_savedLine;
};

} // namespace nv
