// TCommPort on POSIX systems through termios.
//
// The port behaves as the Windows one does: exclusive, raw 8-bit line with the
// framing asked for, no flow control, DTR and RTS up while open, reads that
// never block and writes that return once the driver holds every byte.
//
// Exclusive access takes two locks. TIOCEXCL makes the kernel refuse further
// opens of the tty, but not to root; flock() on the device stops any other
// opener that plays by the same rule (this tool, the simulator, most serial
// programs), root included. Either refusal is code 8, as on Windows.

#include "link/comm_port.h"

#include "link/port_names.h"
#include "link/serial_devices.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <utility>

namespace nv {
namespace {

// A write that makes no progress for this long has met a line that will not
// drain (no reader on a pseudo-terminal, a wedged adapter). At 19200 baud the
// largest frame leaves in about 2.4 s.
constexpr int kWriteStallMs = 5000;

constexpr std::array<std::pair<std::uint32_t, speed_t>, 18> kSpeeds{{
    {50, B50},       {75, B75},       {110, B110},     {134, B134},       {150, B150},
    {200, B200},     {300, B300},     {600, B600},     {1200, B1200},     {1800, B1800},
    {2400, B2400},   {4800, B4800},   {9600, B9600},   {19200, B19200},   {38400, B38400},
    {57600, B57600}, {115200, B115200}, {230400, B230400},
}};

bool speedFor(std::uint32_t rate, speed_t& out) {
    for (const auto& [value, code] : kSpeeds) {
        if (value == rate) {
            out = code;
            return true;
        }
    }
    return false;
}

std::uint32_t lastError() { return static_cast<std::uint32_t>(errno); }

int fdOf(std::intptr_t handle) { return static_cast<int>(handle); }

// Fills in the line settings; returns 0 or the reason they cannot be had.
std::uint32_t describeLine(termios& tio, std::uint32_t rate, std::uint8_t byteSize,
                           std::uint8_t parity, std::uint8_t stopBits) {
    speed_t speed{};
    if (!speedFor(rate, speed)) return EINVAL;
    cfmakeraw(&tio);
    tio.c_iflag &= ~static_cast<tcflag_t>(IXON | IXOFF | IXANY | INPCK | ISTRIP);
    tio.c_iflag |= IGNBRK;
    tio.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CSTOPB | CRTSCTS | HUPCL);
    tio.c_cflag |= CLOCAL | CREAD;
    tio.c_cflag |= byteSize == 7 ? CS7 : byteSize == 6 ? CS6 : byteSize == 5 ? CS5 : CS8;
    if (parity != 0) tio.c_cflag |= PARENB;   // even; the line never uses odd
    if (stopBits != 0) tio.c_cflag |= CSTOPB;
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    if (cfsetispeed(&tio, speed) != 0 || cfsetospeed(&tio, speed) != 0) return lastError();
    return 0;
}

// tcsetattr succeeds when any one of the changes took; read the speed back so
// a driver that quietly keeps its old rate is caught. The framing is not read
// back: pseudo-terminals have no wire and always report 8 bits, no parity.
std::uint32_t applyLine(int fd, const termios& wanted) {
    if (tcsetattr(fd, TCSANOW, &wanted) != 0) return lastError();
    termios now{};
    if (tcgetattr(fd, &now) != 0) return lastError();
    if (cfgetospeed(&now) != cfgetospeed(&wanted)) return EINVAL;
    return 0;
}

void closeQuietly(int fd) {
    const int saved = errno;
    ::close(fd);
    errno = saved;
}

} // namespace

CommErrorKind commErrorKind(std::uint8_t code, std::uint32_t systemError) {
    if (code == commerr::kNotOpen || code == commerr::kNameWhileOpen) return CommErrorKind::CallerError;
    switch (static_cast<int>(systemError)) {
    case ENOENT: case ENODEV: case ENXIO: case EIO: case EPIPE: case EBADF:
        return CommErrorKind::DeviceGone;
    case EACCES: case EPERM: case EBUSY: case EWOULDBLOCK:
        return CommErrorKind::BusyOrNoPermission;
    default:
        return CommErrorKind::Other;
    }
}

std::string systemErrorText(std::uint32_t systemError) {
    return std::strerror(static_cast<int>(systemError));
}

void TCommPort::sysOpen() {
    // Opening a device can act on it (DTR resets boards, some devices start
    // work when opened): only a serial device is opened, and only the one
    // looked at before, so a link changed in between opens nothing else.
    const std::string& device = m_device;
    struct stat before{};
    if (::stat(device.c_str(), &before) != 0) throw ECommError(commerr::kOpen, lastError());
    if (!S_ISCHR(before.st_mode) || !isSerialDevice(device)) throw ECommError(commerr::kGetState, ENOTTY);
    const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) throw ECommError(commerr::kOpen, lastError());
    struct stat opened{};
    if (::isatty(fd) != 1 || ::fstat(fd, &opened) != 0 || opened.st_rdev != before.st_rdev) {
        closeQuietly(fd);
        throw ECommError(commerr::kGetState, ENOTTY);
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const std::uint32_t error = lastError();
        closeQuietly(fd);
        throw ECommError(commerr::kOpen, error);
    }

    termios tio{};
    if (tcgetattr(fd, &tio) != 0) {
        const std::uint32_t reason = lastError();
        closeQuietly(fd);
        throw ECommError(commerr::kGetState, reason);
    }
    const termios found = tio;
    // Whatever fails below, the line is left as it was found.
    auto giveUp = [&](std::uint32_t reason, std::uint8_t code) {
        tcsetattr(fd, TCSANOW, &found);
        closeQuietly(fd);
        return ECommError(code, reason);
    };
    std::uint32_t error = describeLine(tio, m_baudRate, m_byteSize, m_parity, m_stopBits);
    if (error == 0) error = applyLine(fd, tio);
    if (error != 0) throw giveUp(error, commerr::kSetState);
    if (tcflush(fd, TCIOFLUSH) != 0) throw giveUp(lastError(), commerr::kSetupQueues);
    // DTR and RTS up, as the unit expects of a PC port. Pseudo-terminals and
    // some adapters have no modem lines; that is no reason to refuse the port.
    int lines = TIOCM_DTR | TIOCM_RTS;
    ::ioctl(fd, TIOCMBIS, &lines);
    // Last, so that no failure above has to undo it. It stays set while the
    // tty is open somewhere, hence TIOCNXCL at Close.
    ::ioctl(fd, TIOCEXCL);

    m_savedLine.assign(reinterpret_cast<const std::uint8_t*>(&found),
                       reinterpret_cast<const std::uint8_t*>(&found) + sizeof found);
    m_handle = fd;
}

void TCommPort::sysClose() {
    const int fd = fdOf(m_handle);
    // The line gets back the settings it had; at once, since waiting for the
    // output to drain could wait for ever on a line nobody reads.
    if (m_savedLine.size() == sizeof(termios)) {
        termios found{};
        std::memcpy(&found, m_savedLine.data(), sizeof found);
        tcsetattr(fd, TCSANOW, &found);
    }
    m_savedLine.clear();
    // Leave the tty openable by others even if some process keeps it open.
    ::ioctl(fd, TIOCNXCL);
    // After close() the descriptor is gone whatever it returns (a retry could
    // close a descriptor someone else has been given since), so the port counts
    // as closed even when the error is reported.
    m_open = false;
    if (::close(fd) != 0) throw ECommError(commerr::kClose, lastError());
}

std::uint32_t TCommPort::sysApplyBaudRate() {
    const int fd = fdOf(m_handle);
    termios tio{};
    if (tcgetattr(fd, &tio) != 0) return lastError();
    if (const std::uint32_t error = describeLine(tio, m_baudRate, m_byteSize, m_parity, m_stopBits);
        error != 0)
        return error;
    return applyLine(fd, tio);
}

void TCommPort::sysWrite(const std::uint8_t* buffer, std::uint32_t count) {
    const int fd = fdOf(m_handle);
    std::uint32_t done = 0;
    while (done < count) {
        const ssize_t n = ::write(fd, buffer + done, count - done);
        if (n > 0) {
            done += static_cast<std::uint32_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) throw ECommError(commerr::kWrite, lastError());
        // The driver's queue is full: wait until the line drains some of it.
        pollfd p{fd, POLLOUT, 0};
        const int ready = ::poll(&p, 1, kWriteStallMs);
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) throw ECommError(commerr::kWrite, lastError());
        if (ready == 0) throw ECommError(commerr::kWrite, ETIMEDOUT);
        if ((p.revents & (POLLERR | POLLHUP | POLLNVAL)) != 0 && (p.revents & POLLOUT) == 0)
            throw ECommError(commerr::kWrite, EIO);
    }
}

std::uint8_t TCommPort::sysReadByte() {
    const int fd = fdOf(m_handle);
    std::uint8_t byte = 0;
    for (;;) {
        const ssize_t n = ::read(fd, &byte, 1);
        if (n == 1) return byte;
        if (n < 0 && errno == EINTR) continue;
        // Nothing there (callers ask BytesWaiting first) or the device is gone.
        throw ECommError(commerr::kRead, n == 0 ? static_cast<std::uint32_t>(EAGAIN) : lastError());
    }
}

std::uint32_t TCommPort::sysBytesWaiting() {
    int count = 0;
    if (::ioctl(fdOf(m_handle), FIONREAD, &count) != 0) throw ECommError(commerr::kBytesWaiting, lastError());
    return count > 0 ? static_cast<std::uint32_t>(count) : 0;
}

void TCommPort::sysPurge() {
    const int fd = fdOf(m_handle);
    if (tcflush(fd, TCIFLUSH) != 0) throw ECommError(commerr::kPurge, lastError());
    if (tcflush(fd, TCOFLUSH) != 0) throw ECommError(commerr::kPurge, lastError());
}

bool TCommPort::sysWaitForByte(std::chrono::milliseconds timeout) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + timeout;
    for (;;) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        pollfd p{fdOf(m_handle), POLLIN, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(std::max<std::chrono::milliseconds::rep>(0, left.count())));
        if (ready < 0 && errno == EINTR) continue;
        if (ready < 0) throw ECommError(commerr::kRead, lastError());
        if (ready == 0) return false;
        if ((p.revents & POLLIN) != 0) return true;
        // Hung up or failed with nothing left to read: the device is gone.
        throw ECommError(commerr::kRead, EIO);
    }
}

} // namespace nv
