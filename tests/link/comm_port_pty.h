#pragma once
// A pseudo-terminal for serial-port tests: the code under test opens the slave
// side by path through TCommPort, the test plays the far end on the master.
// The fixture keeps its own slave descriptor open so the terminal survives
// the port's open/close cycles and the test can look at its settings.

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <string>
#include <sys/ioctl.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace nv::test {

class PtyPair {
public:
    PtyPair() {
        char name[256] = {};
        if (::openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0) {
            ADD_FAILURE() << "openpty failed, errno " << errno;
            return;
        }
        m_path = name;
        ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
    }
    ~PtyPair() {
        if (m_master >= 0) ::close(m_master);
        if (m_slave >= 0) ::close(m_slave);
    }
    PtyPair(const PtyPair&) = delete;
    PtyPair& operator=(const PtyPair&) = delete;

    // The far end goes away for good, as an unplugged adapter does.
    void hangUp() {
        ::close(m_master);
        ::close(m_slave);
        m_master = m_slave = -1;
    }

    const std::string& slavePath() const { return m_path; }
    int slaveFd() const { return m_slave; }
    int masterFd() const { return m_master; }

    // Bytes the slave side has received and nobody has read yet.
    int slavePending() const {
        int n = 0;
        ::ioctl(m_slave, FIONREAD, &n);
        return n;
    }

    // Sends bytes from the far end and returns once the slave holds them, so
    // the code under test finds them on its first poll.
    void feed(const std::vector<std::uint8_t>& bytes) {
        const int before = slavePending();
        std::size_t done = 0;
        while (done < bytes.size()) {
            const ssize_t n = ::write(m_master, bytes.data() + done, bytes.size() - done);
            if (n > 0) {
                done += static_cast<std::size_t>(n);
            } else {
                pollfd p{m_master, POLLOUT, 0};
                ::poll(&p, 1, 100);
            }
        }
        // Terminal buffers hand bytes over asynchronously; this is a hand-over
        // wait, not a timing check: it ends as soon as the bytes are there.
        const int want = before + static_cast<int>(bytes.size());
        for (int i = 0; i < 2000 && slavePending() < want; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_GE(slavePending(), want) << "fed bytes never reached the slave";
    }

    // Everything the code under test has written, waiting for at least
    // `atLeast` bytes to arrive.
    std::vector<std::uint8_t> received(std::size_t atLeast = 0) {
        std::vector<std::uint8_t> out;
        for (int idle = 0; idle < 2000;) {
            std::uint8_t chunk[4096];
            const ssize_t n = ::read(m_master, chunk, sizeof chunk);
            if (n > 0) {
                out.insert(out.end(), chunk, chunk + n);
                continue;
            }
            if (out.size() >= atLeast) break;
            pollfd p{m_master, POLLIN, 0};
            if (::poll(&p, 1, 1) == 0) ++idle;
        }
        return out;
    }

private:
    int m_master = -1;
    int m_slave = -1;
    std::string m_path;
};

} // namespace nv::test
