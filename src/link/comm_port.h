#pragma once
// One serial port for synchronous, polled byte input and output. The public
// contract is the same on every platform; comm_port_posix.cpp and
// comm_port_win32.cpp each implement it, and the build picks one.
//
// Every failure raises ECommError with a code saying what failed and the
// system's error value (errno or GetLastError) taken at that moment.

#include <cstddef>
#include <cstdint>
#include <string>

namespace nv {

// ECommError codes: what failed. The gaps (2 to 5, 13, 17) are never raised.
namespace commerr {
inline constexpr std::uint8_t kBaudRate = 1;        // SetBaudRate: the open port refused the rate
inline constexpr std::uint8_t kNameWhileOpen = 6;   // SetPortName on an open port
inline constexpr std::uint8_t kNotOpen = 7;         // Write, ReadByte, BytesWaiting, Purge
inline constexpr std::uint8_t kOpen = 8;            // missing device, or another opener holds it
inline constexpr std::uint8_t kWrite = 9;
inline constexpr std::uint8_t kRead = 10;
inline constexpr std::uint8_t kClose = 11;
inline constexpr std::uint8_t kPurge = 12;
inline constexpr std::uint8_t kGetState = 14;       // reading the line settings at Open
inline constexpr std::uint8_t kSetState = 15;       // applying the line settings at Open
inline constexpr std::uint8_t kSetupQueues = 16;    // preparing the queues at Open
inline constexpr std::uint8_t kBytesWaiting = 18;
} // namespace commerr

class ECommError {
public:
    ECommError(std::uint8_t code, std::uint32_t systemError) : Code(code), SystemError(systemError) {}
    std::uint8_t Code;           // what failed, one of commerr::
    std::uint32_t SystemError;   // errno / GetLastError when it failed
};

// Sees every byte the port moves, for a wire trace. Called on the thread
// that uses the port, after the bytes went out or came in.
class WireTap {
public:
    virtual ~WireTap() = default;
    virtual void sent(const std::uint8_t* bytes, std::size_t count) = 0;
    virtual void received(std::uint8_t byte) = 0;
};

class TCommPort {
public:
    // portsFolder: where "COMn" names resolve on POSIX (see port_names.h);
    // ignored on Windows.
    TCommPort();
    explicit TCommPort(std::string portsFolder);
    ~TCommPort();
    TCommPort(const TCommPort&) = delete;
    TCommPort& operator=(const TCommPort&) = delete;

    void Open();
    void Close();
    bool IsOpen() const { return m_open; }
    std::intptr_t Handle() const { return m_handle; }

    void SetBaudRate(std::uint32_t rate);
    void SetPortName(const std::string& name);
    // framing 0: 7E2, 1: 8N1, anything else: 8N2.
    void OpenWith(std::uint32_t rate, const std::string& name, int framing);

    void Write(const std::uint8_t* buffer, std::uint32_t count);
    std::uint8_t ReadByte();
    std::uint32_t BytesWaiting();
    void Purge();

    // Null (the default) taps nothing; the tap must outlive its use here.
    void setWireTap(WireTap* tap) { m_tap = tap; }

    const std::string& PortName() const { return m_portName; }
    const std::string& PortsFolder() const { return m_portsFolder; }
    std::uint32_t BaudRate() const { return m_baudRate; }
    std::uint8_t ByteSize() const { return m_byteSize; }
    std::uint8_t Parity() const { return m_parity; }      // 0 none, 2 even
    std::uint8_t StopBits() const { return m_stopBits; }  // 0 one, 2 two

private:
    // Implemented once per backend.
    void sysOpen();                          // raises 8, 14, 15, 16
    void sysClose();                         // raises 11
    std::uint32_t sysApplyBaudRate();        // 0, or the system error when the driver refuses
    void sysWrite(const std::uint8_t* buffer, std::uint32_t count);  // raises 9
    std::uint8_t sysReadByte();              // raises 10
    std::uint32_t sysBytesWaiting();         // raises 18
    void sysPurge();                         // raises 12

    bool m_open = false;
    std::string m_portName = "COM1";
    std::string m_portsFolder;
    std::uint32_t m_baudRate = 9600;
    std::uint8_t m_byteSize = 8;
    std::uint8_t m_parity = 0;
    std::uint8_t m_stopBits = 0;
    WireTap* m_tap = nullptr;
    std::intptr_t m_handle = 0;   // fd on POSIX, HANDLE on Windows; 0 before the first Open
};

} // namespace nv
