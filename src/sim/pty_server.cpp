#include "sim/pty_server.h"

#include "sim/line_rate.h"
#include "sim/state_file.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <system_error>
#include <termios.h>
#include <unistd.h>

namespace nv::sim {

namespace {

using Clock = std::chrono::steady_clock;

std::system_error systemError(const char* what) { return std::system_error(errno, std::generic_category(), what); }

void closeFd(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// The slave starts in the terminal's cooked mode; a serial line echoes
// nothing and changes no byte, whatever the tool sets later.
void makeRaw(int fd) {
    termios t{};
    if (::tcgetattr(fd, &t) != 0) throw systemError("tcgetattr on the pty slave");
    ::cfmakeraw(&t);
    t.c_cflag |= CLOCAL | CREAD | CSTOPB;
    ::cfsetispeed(&t, B19200);
    ::cfsetospeed(&t, B19200);
    if (::tcsetattr(fd, TCSANOW, &t) != 0) throw systemError("tcsetattr on the pty slave");
}

timespec toTimespec(std::chrono::nanoseconds span) {
    if (span.count() < 0) span = std::chrono::nanoseconds(0);
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(span);
    return timespec{static_cast<time_t>(seconds.count()), static_cast<long>((span - seconds).count())};
}

} // namespace

PtyServer::PtyServer(SimulatedUnit unit, PtyServerOptions options)
    : m_unit(std::move(unit)), m_options(std::move(options)) {}

PtyServer::~PtyServer() { stop(); }

void PtyServer::start() {
    if (m_thread.joinable()) return;
    try {
        m_master = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (m_master < 0) throw systemError("posix_openpt");
        if (::grantpt(m_master) != 0) throw systemError("grantpt");
        if (::unlockpt(m_master) != 0) throw systemError("unlockpt");
        char name[PATH_MAX];
        if (::ptsname_r(m_master, name, sizeof name) != 0) throw systemError("ptsname");
        m_slavePath = name;
        m_slave = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (m_slave < 0) throw systemError("open of the pty slave");
        makeRaw(m_slave);
        if (::fcntl(m_master, F_SETFL, O_NONBLOCK) != 0) throw systemError("fcntl on the pty master");
        int wake[2];
        if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) throw systemError("pipe");
        m_wakeRead = wake[0];
        m_wakeWrite = wake[1];
    } catch (...) {
        closeDescriptors();
        m_slavePath.clear();
        throw;
    }
    m_stopping = false;
    m_vanished = false;
    m_thread = std::thread([this] { run(); });
}

void PtyServer::stop() {
    if (m_thread.joinable()) {
        m_stopping = true;
        const std::uint8_t wake = 1;
        [[maybe_unused]] const auto ignored = ::write(m_wakeWrite, &wake, 1);
        m_thread.join();
    }
    closeDescriptors();
}

void PtyServer::closeDescriptors() {
    closeFd(m_master);
    closeFd(m_slave);
    closeFd(m_wakeRead);
    closeFd(m_wakeWrite);
}

void PtyServer::report(const std::string& message) {
    if (m_options.onError)
        m_options.onError(message);
    else
        std::fprintf(stderr, "nv820-sim: %s\n", message.c_str());
}

void PtyServer::run() {
    std::uint8_t buffer[4096];
    while (!m_stopping) {
        pollfd fds[2] = {{m_master, POLLIN, 0}, {m_wakeRead, POLLIN, 0}};
        const int ready = ::poll(fds, 2, pollTimeout());
        if (m_stopping) break;
        if (ready < 0) {
            if (errno == EINTR) continue;
            report(std::string("poll on the pty failed: ") + std::strerror(errno));
            break;
        }
        forgetStaleRequest();
        if (ready == 0) continue;
        if (fds[0].revents & POLLIN) {
            const ssize_t n = ::read(m_master, buffer, sizeof buffer);
            if (n > 0) {
                handle(std::span<const std::uint8_t>(buffer, static_cast<std::size_t>(n)), Clock::now());
                if (m_vanished) break;
                continue;
            }
        }
        // With no slave open anywhere the master reads EIO and polls as hung
        // up; the descriptor held here prevents that, but should it happen
        // anyway, wait for the next opener instead of spinning.
        if (!pauseFor(std::chrono::milliseconds(10))) break;
    }
    if (m_vanished) {
        // The unit is gone: the slave side hangs up for whoever holds it. A
        // hang-up discards unread input, so first give the tool a moment to
        // take the last answer.
        for (int waited = 0; waited < 100 && pauseFor(std::chrono::milliseconds(10)); ++waited) {
            int unread = 0;
            if (::ioctl(m_slave, TIOCINQ, &unread) != 0 || unread == 0) break;
        }
        closeFd(m_master);
        closeFd(m_slave);
    }
}

int PtyServer::pollTimeout() const {
    if (!m_unfinishedSince) return -1;
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(*m_unfinishedSince + m_options.unfinishedTimeout -
                                                                   Clock::now());
    return static_cast<int>(std::max<std::chrono::milliseconds::rep>(0, left.count()));
}

void PtyServer::forgetStaleRequest() {
    if (!m_unfinishedSince || Clock::now() < *m_unfinishedSince + m_options.unfinishedTimeout) return;
    m_unfinishedSince.reset();
    std::lock_guard lock(m_unitMutex);
    m_unit.forgetUnfinished();
}

void PtyServer::handle(std::span<const std::uint8_t> bytes, Clock::time_point arrival) {
    std::vector<Answer> answers;
    bool vanished = false;
    std::optional<UnitMemory> toSave;
    {
        std::lock_guard lock(m_unitMutex);
        const unsigned requestsBefore = m_unit.requestCount();
        answers = m_unit.receive(bytes);
        vanished = m_unit.vanished();
        if (m_unit.takeMemoryChanged() && !m_options.stateFile.empty()) toSave = m_unit.memory();
        if (!m_unit.midRequest())
            m_unfinishedSince.reset();
        else if (!m_unfinishedSince || m_unit.requestCount() != requestsBefore || !answers.empty())
            m_unfinishedSince = arrival;   // a new request began in these bytes
    }
    // Saved before answering, so whoever sees the acknowledgement finds the
    // file up to date.
    if (toSave) {
        try {
            saveStateFile(m_options.stateFile, *toSave);
        } catch (const std::exception& e) {
            report(e.what());
        }
    }
    for (const Answer& answer : answers)
        if (!send(answer, arrival)) break;
    if (vanished) m_vanished = true;
}

bool PtyServer::send(const Answer& answer, Clock::time_point arrival) {
    if (m_options.paceReceive && !pauseUntil(arrival + kLineByteTime * answer.requestSize)) return false;
    if (answer.delayMs != 0 && !pauseFor(std::chrono::milliseconds(answer.delayMs))) return false;
    if (!m_options.paceLineRate && answer.byteDelayMs == 0) return writeAll(answer.bytes.data(), answer.bytes.size());

    auto due = Clock::now();
    for (std::uint8_t byte : answer.bytes) {
        if (answer.byteDelayMs != 0) {
            if (!pauseFor(std::chrono::milliseconds(answer.byteDelayMs))) return false;
            due = std::max(due, Clock::now());
        }
        if (m_options.paceLineRate) {
            // A byte reaches the other end once its 11 bits are on the wire. A
            // UART sends back to back, so each byte is due one byte time after
            // the one before it, not after this thread happened to wake up:
            // a late wake-up is caught up instead of adding to the answer.
            due += kLineByteTime;
            if (!pauseUntil(due)) return false;
        }
        if (!writeAll(&byte, 1)) return false;
    }
    return true;
}

bool PtyServer::writeAll(const std::uint8_t* bytes, std::size_t count) {
    while (count > 0) {
        const ssize_t n = ::write(m_master, bytes, count);
        if (n > 0) {
            bytes += n;
            count -= static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN) return false;   // nobody can receive it: the answer is lost
        // The slave's input queue is full until the tool reads or purges it.
        pollfd fds[2] = {{m_master, POLLOUT, 0}, {m_wakeRead, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0 && errno != EINTR) return false;
        if (m_stopping) return false;
    }
    return true;
}

bool PtyServer::pauseUntil(Clock::time_point when) { return pauseFor(when - Clock::now()); }

bool PtyServer::pauseFor(std::chrono::nanoseconds span) {
    while (!m_stopping) {
        if (span.count() <= 0) return true;
        const auto start = Clock::now();
        pollfd wake{m_wakeRead, POLLIN, 0};
        const timespec timeout = toTimespec(span);
        const int ready = ::ppoll(&wake, 1, &timeout, nullptr);
        if (ready > 0) return false;
        span -= Clock::now() - start;
    }
    return false;
}

} // namespace nv::sim
