// TCommPort on Windows: a COM port opened by its device path for exclusive,
// synchronous (non-overlapped) access. Reads are only made for bytes already
// in the receive queue, so the port's time-outs are left as the driver has
// them and no event wait is ever made.

#include "link/comm_port.h"

#include "common/wide_text_win32.h"

#include <mmsystem.h>

#include <string>

namespace nv {
namespace {

constexpr DWORD kReceiveQueue = 32768;
constexpr DWORD kTransmitQueue = 9216;

// The waits for the unit's answers poll every 3, 10 or 50 ms. Windows wakes a
// sleeper on its timer tick, about 15.6 ms unless a program asks for a finer
// one, which would stretch a 0.3 s wait to 1.6 s; so while a port is open the
// tick is 1 ms, as on other systems.
constexpr UINT kTimerResolutionMs = 1;

HANDLE handleOf(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

std::uint32_t lastError() { return static_cast<std::uint32_t>(GetLastError()); }

// The line as the unit needs it: binary, no flow control of any kind, DTR
// and RTS asserted while the port is open. The driver's error, end-of-file
// and event characters are kept.
void describeLine(DCB& dcb, std::uint32_t rate, std::uint8_t byteSize, std::uint8_t parity,
                  std::uint8_t stopBits) {
    const DCB driver = dcb;
    dcb = DCB{};
    dcb.DCBlength = sizeof(DCB);
    dcb.BaudRate = rate;
    dcb.fBinary = 1;
    dcb.fParity = 0;
    dcb.fOutxCtsFlow = 0;
    dcb.fOutxDsrFlow = 0;
    dcb.fDtrControl = DTR_CONTROL_ENABLE;
    dcb.fDsrSensitivity = 0;
    dcb.fTXContinueOnXoff = 0;
    dcb.fOutX = 0;
    dcb.fInX = 0;
    dcb.fErrorChar = 0;
    dcb.fNull = 0;
    dcb.fRtsControl = RTS_CONTROL_ENABLE;
    dcb.fAbortOnError = 0;
    dcb.wReserved = 0;
    dcb.XonLim = 2048;
    dcb.XoffLim = 512;
    dcb.ByteSize = byteSize;
    dcb.Parity = parity;      // NOPARITY 0, EVENPARITY 2: the values the object holds
    dcb.StopBits = stopBits;  // ONESTOPBIT 0, TWOSTOPBITS 2
    dcb.XonChar = 0x11;
    dcb.XoffChar = 0x13;
    dcb.ErrorChar = driver.ErrorChar;
    dcb.EofChar = driver.EofChar;
    dcb.EvtChar = driver.EvtChar;
    dcb.wReserved1 = 0;
}

// Closes a handle that failed to become a port, keeping the reason it failed.
[[noreturn]] void abandon(HANDLE handle, std::uint8_t code) {
    const std::uint32_t error = lastError();
    CloseHandle(handle);
    throw ECommError(code, error);
}

} // namespace

CommErrorKind commErrorKind(std::uint8_t code, std::uint32_t systemError) {
    if (code == commerr::kNotOpen || code == commerr::kNameWhileOpen) return CommErrorKind::CallerError;
    switch (systemError) {
    case ERROR_FILE_NOT_FOUND: case ERROR_PATH_NOT_FOUND: case ERROR_DEVICE_NOT_CONNECTED:
    case ERROR_BAD_COMMAND: case ERROR_GEN_FAILURE: case ERROR_OPERATION_ABORTED: case ERROR_INVALID_HANDLE:
        return CommErrorKind::DeviceGone;
    case ERROR_ACCESS_DENIED: case ERROR_SHARING_VIOLATION: case ERROR_BUSY:
        return CommErrorKind::BusyOrNoPermission;
    default:
        return CommErrorKind::Other;
    }
}

std::string systemErrorText(std::uint32_t systemError) {
    char* buffer = nullptr;
    const DWORD length = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
        systemError, 0, reinterpret_cast<LPSTR>(&buffer), 0, nullptr);
    std::string text = length != 0 && buffer != nullptr ? std::string(buffer, length) : "error " + std::to_string(systemError);
    if (buffer != nullptr) LocalFree(buffer);
    // The system's text ends with a full stop and a line break.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '.'))
        text.pop_back();
    return text;
}

void TCommPort::sysOpen() {
    // The device path for every name: COM10 and above are reached only this way.
    const std::wstring path = L"\\\\.\\" + wideFromUtf8(m_portName);
    const HANDLE handle = CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                      OPEN_EXISTING, 0, nullptr);
    if (handle == INVALID_HANDLE_VALUE) throw ECommError(commerr::kOpen, lastError());

    DCB dcb{};
    dcb.DCBlength = sizeof(DCB);
    if (!GetCommState(handle, &dcb)) abandon(handle, commerr::kGetState);
    describeLine(dcb, m_baudRate, m_byteSize, m_parity, m_stopBits);
    if (!SetCommState(handle, &dcb)) abandon(handle, commerr::kSetState);
    if (!SetupComm(handle, kReceiveQueue, kTransmitQueue)) abandon(handle, commerr::kSetupQueues);

    // Start from empty queues; a failure here would show up on first use.
    PurgeComm(handle, PURGE_RXCLEAR);
    PurgeComm(handle, PURGE_TXABORT | PURGE_TXCLEAR);
    PurgeComm(handle, PURGE_TXABORT | PURGE_TXCLEAR);
    SetCommMask(handle, EV_RXCHAR | EV_CTS | EV_DSR | EV_RLSD | EV_ERR | EV_RING);

    timeBeginPeriod(kTimerResolutionMs);
    m_handle = reinterpret_cast<std::intptr_t>(handle);
}

void TCommPort::sysClose() {
    if (!CloseHandle(handleOf(m_handle))) throw ECommError(commerr::kClose, lastError());
    timeEndPeriod(kTimerResolutionMs);
}

std::uint32_t TCommPort::sysApplyBaudRate() {
    const HANDLE handle = handleOf(m_handle);
    DCB dcb{};
    dcb.DCBlength = sizeof(DCB);
    if (!GetCommState(handle, &dcb)) return lastError();
    dcb.BaudRate = m_baudRate;
    if (!SetCommState(handle, &dcb)) return lastError();
    return 0;
}

void TCommPort::sysWrite(const std::uint8_t* buffer, std::uint32_t count) {
    const HANDLE handle = handleOf(m_handle);
    std::uint32_t done = 0;
    while (done < count) {
        DWORD written = 0;
        if (!WriteFile(handle, buffer + done, count - done, &written, nullptr)) {
            const std::uint32_t error = lastError();
            // Lets the port be used again after a line error; the write
            // itself failed all the same and is reported.
            DWORD errors = 0;
            ClearCommError(handle, &errors, nullptr);
            throw ECommError(commerr::kWrite, error);
        }
        // Only a write time-out left by another program returns short with
        // nothing taken; waiting on would never end.
        if (written == 0) throw ECommError(commerr::kWrite, ERROR_WRITE_FAULT);
        done += static_cast<std::uint32_t>(written);
    }
}

std::uint8_t TCommPort::sysReadByte() {
    std::uint8_t byte = 0;
    DWORD read = 0;
    if (!ReadFile(handleOf(m_handle), &byte, 1, &read, nullptr)) throw ECommError(commerr::kRead, lastError());
    // Nothing was there after all: no byte to hand back.
    if (read != 1) throw ECommError(commerr::kRead, ERROR_READ_FAULT);
    return byte;
}

std::uint32_t TCommPort::sysBytesWaiting() {
    DWORD errors = 0;
    COMSTAT status{};
    if (!ClearCommError(handleOf(m_handle), &errors, &status))
        throw ECommError(commerr::kBytesWaiting, lastError());
    return static_cast<std::uint32_t>(status.cbInQue);
}

void TCommPort::sysPurge() {
    const HANDLE handle = handleOf(m_handle);
    if (!PurgeComm(handle, PURGE_RXCLEAR)) throw ECommError(commerr::kPurge, lastError());
    if (!PurgeComm(handle, PURGE_TXCLEAR)) throw ECommError(commerr::kPurge, lastError());
}

// The port is synchronous, and a blocking event wait on it could not be cut
// short; a one-millisecond look at the receive queue notices a byte as soon
// as the system's timer allows.
bool TCommPort::sysWaitForByte(std::chrono::milliseconds timeout) {
    const ULONGLONG deadline = GetTickCount64() + static_cast<ULONGLONG>(timeout.count());
    for (;;) {
        if (sysBytesWaiting() > 0) return true;
        if (GetTickCount64() >= deadline) return false;
        Sleep(1);
    }
}

} // namespace nv
