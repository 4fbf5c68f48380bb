#include "link/comm_port.h"
#include "link/comm_port_pty.h"
#include "open_watch.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <thread>
#include <vector>

namespace nv {
namespace {

namespace fs = std::filesystem;
using test::PtyPair;
using test::ScratchFolder;

class CommPortTest : public ::testing::Test {
protected:
    PtyPair pty;
    ScratchFolder folder;
    TCommPort port{folder.str()};

    void openPort(int framing = 2, std::uint32_t rate = 19200) { port.OpenWith(rate, pty.slavePath(), framing); }

    termios slaveSettings() const {
        termios tio{};
        EXPECT_EQ(tcgetattr(pty.slaveFd(), &tio), 0);
        return tio;
    }
    speed_t slaveSpeed() const {
        const termios tio = slaveSettings();
        return cfgetospeed(&tio);
    }
};

template <typename F>
int commErrorCode(F&& action) {
    try {
        action();
    } catch (const ECommError& e) {
        return e.Code;
    }
    return -1;
}

TEST_F(CommPortTest, OpensWritesCountsReadsAndPurges) {
    openPort();
    ASSERT_TRUE(port.IsOpen());
    EXPECT_EQ(port.PortName(), pty.slavePath());

    const std::vector<std::uint8_t> hello{'h', 'e', 'l', 'l', 'o'};
    port.Write(hello.data(), static_cast<std::uint32_t>(hello.size()));
    EXPECT_EQ(pty.received(hello.size()), hello);

    pty.feed({0x10, 0x20, 0x30});
    EXPECT_EQ(port.BytesWaiting(), 3u);
    EXPECT_EQ(port.ReadByte(), 0x10);
    EXPECT_EQ(port.BytesWaiting(), 2u);
    port.Purge();
    EXPECT_EQ(port.BytesWaiting(), 0u);

    port.Close();
    EXPECT_FALSE(port.IsOpen());
    EXPECT_NO_THROW(port.Close());
}

// Raw mode: no byte value is translated, swallowed or taken as flow control,
// in either direction (CR, LF, ^C, XON/XOFF, DEL, 0xFF among them).
TEST_F(CommPortTest, EveryByteValuePassesUnchangedBothWays) {
    openPort();
    std::vector<std::uint8_t> all(256);
    for (std::size_t i = 0; i < all.size(); ++i) all[i] = static_cast<std::uint8_t>(i);

    pty.feed(all);
    ASSERT_EQ(port.BytesWaiting(), 256u);
    std::vector<std::uint8_t> got;
    while (port.BytesWaiting() > 0) got.push_back(port.ReadByte());
    EXPECT_EQ(got, all);

    port.Write(all.data(), static_cast<std::uint32_t>(all.size()));
    EXPECT_EQ(pty.received(all.size()), all);
}

// More than the terminal buffers at once: the write must keep handing bytes
// over until the far end has drained them all.
TEST_F(CommPortTest, LargeWriteDeliversEveryByteInOrder) {
    openPort();
    std::vector<std::uint8_t> big(300000);
    for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<std::uint8_t>(i * 7 + i / 256);

    std::vector<std::uint8_t> got;
    std::thread reader([&] { got = pty.received(big.size()); });
    port.Write(big.data(), static_cast<std::uint32_t>(big.size()));
    reader.join();
    EXPECT_EQ(got, big);
}

struct FramingCase {
    int framing;
    std::uint8_t byteSize, parity, stopBits;
};

class CommPortFramingTest : public CommPortTest, public ::testing::WithParamInterface<FramingCase> {};

TEST_P(CommPortFramingTest, LineIsRawWithoutFlowControl) {
    const FramingCase c = GetParam();
    openPort(c.framing);
    EXPECT_EQ(port.ByteSize(), c.byteSize);
    EXPECT_EQ(port.Parity(), c.parity);
    EXPECT_EQ(port.StopBits(), c.stopBits);

    const termios tio = slaveSettings();
    EXPECT_EQ(cfgetospeed(&tio), static_cast<speed_t>(B19200));
    EXPECT_EQ(cfgetispeed(&tio), static_cast<speed_t>(B19200));
    EXPECT_EQ((tio.c_cflag & CSTOPB) != 0, c.stopBits == 2);
    // A pseudo-terminal always reports 8 bits without parity, so size and
    // parity can only be seen here for the 8-bit framings.
    if (c.byteSize == 8) {
        EXPECT_EQ(tio.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
        EXPECT_EQ(tio.c_cflag & PARENB, 0u);
    }
    EXPECT_EQ(tio.c_cflag & (CLOCAL | CREAD), static_cast<tcflag_t>(CLOCAL | CREAD));
    EXPECT_EQ(tio.c_cflag & CRTSCTS, 0u);
    EXPECT_EQ(tio.c_iflag & (IXON | IXOFF | ICRNL | INLCR | IGNCR | ISTRIP), 0u);
    EXPECT_EQ(tio.c_lflag & (ICANON | ECHO | ISIG | IEXTEN), 0u);
    EXPECT_EQ(tio.c_oflag & OPOST, 0u);
}

INSTANTIATE_TEST_SUITE_P(Framings, CommPortFramingTest,
                         ::testing::Values(FramingCase{0, 7, 2, 2}, FramingCase{1, 8, 0, 0},
                                           FramingCase{2, 8, 0, 2}, FramingCase{9, 8, 0, 2}));

TEST_F(CommPortTest, MissingDeviceIsCode8AndLeavesPortClosed) {
    EXPECT_EQ(commErrorCode([&] { port.OpenWith(19200, folder.str() + "/no-such-tty", 2); }), commerr::kOpen);
    EXPECT_FALSE(port.IsOpen());
}

// The user is told what the system said, and about which device.
TEST_F(CommPortTest, ErrorsCarryTheirKindAndTheSystemsWordsWithTheDevice) {
    const std::string missing = folder.str() + "/no-such-tty";
    try {
        port.OpenWith(19200, missing, 2);
        ADD_FAILURE() << "opened a missing device";
    } catch (const ECommError& e) {
        EXPECT_EQ(e.Kind, CommErrorKind::DeviceGone);
        EXPECT_EQ(e.message(), "serial port error: No such file or directory (" + missing + ")");
    }
    openPort();
    TCommPort second{folder.str()};
    try {
        second.OpenWith(19200, pty.slavePath(), 2);
        ADD_FAILURE() << "opened a held device";
    } catch (const ECommError& e) {
        EXPECT_EQ(e.Kind, CommErrorKind::BusyOrNoPermission);
    }
    pty.hangUp();
    try {
        port.Purge();
        ADD_FAILURE() << "purged a vanished device";
    } catch (const ECommError& e) {
        EXPECT_EQ(e.Kind, CommErrorKind::DeviceGone);
        EXPECT_EQ(e.message().rfind("serial port error: ", 0), 0u);
        EXPECT_NE(e.message().find(pty.slavePath()), std::string::npos) << e.message();
    }
    EXPECT_EQ(ECommError(commerr::kNotOpen, 0).Kind, CommErrorKind::CallerError);
    EXPECT_EQ(ECommError(commerr::kWrite, EACCES).message(), "serial port error: Permission denied");
}

// Exclusive as on Windows, also when the tool runs as root.
TEST_F(CommPortTest, DeviceHeldByAnotherOpenerIsCode8) {
    openPort();
    TCommPort second{folder.str()};
    EXPECT_EQ(commErrorCode([&] { second.OpenWith(19200, pty.slavePath(), 2); }), commerr::kOpen);
    EXPECT_FALSE(second.IsOpen());
    EXPECT_TRUE(port.IsOpen());

    port.Close();
    EXPECT_NO_THROW(second.OpenWith(19200, pty.slavePath(), 2));
    EXPECT_TRUE(second.IsOpen());
}

// The kernel's own exclusive mode keeps out openers that take no lock; it
// must end with the port, or the terminal stays barred while someone else
// (the simulator) keeps it open.
TEST_F(CommPortTest, TerminalIsExclusiveExactlyWhileThePortIsOpen) {
    const auto exclusive = [&] {
        int on = -1;
        EXPECT_EQ(::ioctl(pty.slaveFd(), TIOCGEXCL, &on), 0);
        return on;
    };
    openPort();
    EXPECT_EQ(exclusive(), 1);
    port.Close();
    EXPECT_EQ(exclusive(), 0);
}

TEST_F(CommPortTest, DestructorReleasesThePort) {
    {
        TCommPort scoped{folder.str()};
        scoped.OpenWith(19200, pty.slavePath(), 2);
    }
    EXPECT_NO_THROW(openPort());
}

TEST_F(CommPortTest, ClosedPortRefusesIoWithCode7) {
    std::uint8_t byte = 0x55;
    EXPECT_EQ(commErrorCode([&] { port.Write(&byte, 1); }), commerr::kNotOpen);
    EXPECT_EQ(commErrorCode([&] { port.ReadByte(); }), commerr::kNotOpen);
    EXPECT_EQ(commErrorCode([&] { port.BytesWaiting(); }), commerr::kNotOpen);
    EXPECT_EQ(commErrorCode([&] { port.Purge(); }), commerr::kNotOpen);
    // Closed again after having been open: the same.
    openPort();
    port.Close();
    EXPECT_EQ(commErrorCode([&] { port.BytesWaiting(); }), commerr::kNotOpen);
}

TEST_F(CommPortTest, EmptyWriteSendsNothing) {
    openPort();
    const std::uint8_t byte = 0x41;
    port.Write(&byte, 0);
    port.Write(nullptr, 5);
    port.Write(&byte, 1);
    EXPECT_EQ(pty.received(1), std::vector<std::uint8_t>{0x41});
}

TEST_F(CommPortTest, RenamingAnOpenPortIsCode6AndKeepsTheName) {
    openPort();
    EXPECT_EQ(commErrorCode([&] { port.SetPortName("COM9"); }), commerr::kNameWhileOpen);
    EXPECT_EQ(port.PortName(), pty.slavePath());
    EXPECT_TRUE(port.IsOpen());
}

// A terminal opened by mistake must not be left raw, at another speed and
// without echo or Ctrl+C: closing puts back the settings it was found with.
TEST_F(CommPortTest, ClosingPutsBackTheLineSettingsItFound) {
    termios before = slaveSettings();
    before.c_lflag |= ECHO | ICANON | ISIG;
    cfsetospeed(&before, B38400);
    cfsetispeed(&before, B38400);
    ASSERT_EQ(tcsetattr(pty.slaveFd(), TCSANOW, &before), 0);
    openPort(2, 19200);
    EXPECT_EQ(slaveSpeed(), static_cast<speed_t>(B19200));
    port.Close();
    const termios after = slaveSettings();
    EXPECT_EQ(cfgetospeed(&after), static_cast<speed_t>(B38400));
    EXPECT_EQ(after.c_lflag & (ECHO | ICANON | ISIG), static_cast<tcflag_t>(ECHO | ICANON | ISIG));
}

TEST_F(CommPortTest, OpenWithOnAnOpenPortReopensWithTheNewSettings) {
    PtyPair other;
    openPort(1, 9600);
    port.OpenWith(19200, other.slavePath(), 2);
    EXPECT_TRUE(port.IsOpen());
    EXPECT_EQ(port.PortName(), other.slavePath());

    termios tio{};
    ASSERT_EQ(tcgetattr(other.slaveFd(), &tio), 0);
    EXPECT_EQ(cfgetospeed(&tio), static_cast<speed_t>(B19200));
    EXPECT_NE(tio.c_cflag & CSTOPB, 0u);

    // The first device was let go.
    TCommPort third{folder.str()};
    EXPECT_NO_THROW(third.OpenWith(19200, pty.slavePath(), 2));
}

TEST_F(CommPortTest, BaudRateOnAClosedPortWaitsForTheNextOpen) {
    EXPECT_NO_THROW(port.SetBaudRate(38400));
    EXPECT_EQ(port.BaudRate(), 38400u);
    EXPECT_FALSE(port.IsOpen());

    port.SetPortName(pty.slavePath());
    port.Open();
    EXPECT_EQ(slaveSpeed(), static_cast<speed_t>(B38400));
}

TEST_F(CommPortTest, RefusedRateOnAnOpenPortIsCode1AndRestoresTheOldRate) {
    openPort();
    EXPECT_EQ(commErrorCode([&] { port.SetBaudRate(12345); }), commerr::kBaudRate);
    EXPECT_EQ(port.BaudRate(), 19200u);
    EXPECT_TRUE(port.IsOpen());
    EXPECT_EQ(slaveSpeed(), static_cast<speed_t>(B19200));

    port.SetBaudRate(9600);
    EXPECT_EQ(slaveSpeed(), static_cast<speed_t>(B9600));
}

TEST_F(CommPortTest, RateTheLineCannotRunFailsTheOpenAndLeavesItClosed) {
    EXPECT_EQ(commErrorCode([&] { openPort(2, 12345); }), commerr::kSetState);
    EXPECT_FALSE(port.IsOpen());
    EXPECT_NO_THROW(openPort());   // nothing was left holding the device
}

// Something that opens but is no terminal: the line settings cannot be read.
TEST_F(CommPortTest, FileThatIsNoTerminalIsCode14AndIsLetGo) {
    const std::string path = folder.str() + "/not-a-tty";
    std::fclose(std::fopen(path.c_str(), "w"));
    EXPECT_EQ(commErrorCode([&] { port.OpenWith(19200, path, 2); }), commerr::kGetState);
    EXPECT_FALSE(port.IsOpen());
    // Neither the descriptor nor its lock was left behind.
    EXPECT_EQ(commErrorCode([&] { port.Open(); }), commerr::kGetState);
}

// A COM name that leads to a device that is no serial port (here a node of
// the null device, of which only this test knows) is refused unopened.
TEST_F(CommPortTest, ADeviceThatIsNoSerialPortIsNotOpened) {
    const std::string node = folder.str() + "/null-device";
    if (::mknod(node.c_str(), S_IFCHR | 0666, makedev(1, 3)) != 0) GTEST_SKIP() << "cannot make a device node here";
    fs::create_symlink(node, fs::path(folder.str()) / "COM9");
    test::OpenWatch watch(node);
    ASSERT_TRUE(watch.watching());
    EXPECT_EQ(commErrorCode([&] { port.OpenWith(19200, "COM9", 2); }), commerr::kGetState);
    EXPECT_FALSE(port.IsOpen());
    EXPECT_FALSE(watch.opened());
}

// A port that lost its device is named by the device it opened, also when
// its COM link has been pointed elsewhere meanwhile.
TEST_F(CommPortTest, ALostPortNamesTheDeviceItOpened) {
    const fs::path link = fs::path(folder.str()) / "COM7";
    fs::create_symlink(pty.slavePath(), link);
    port.OpenWith(19200, "COM7", 2);
    EXPECT_EQ(port.OpenedDevice(), pty.slavePath());
    fs::remove(link);
    fs::create_symlink("/dev/ttyS0", link);
    pty.hangUp();
    try {
        port.Purge();
        ADD_FAILURE() << "purged a vanished device";
    } catch (const ECommError& e) {
        EXPECT_NE(e.message().find(pty.slavePath()), std::string::npos) << e.message();
    }
}

// Every failure of a port that was open and lost its device is an error with
// its own code, never a quiet zero or a byte made up.
TEST_F(CommPortTest, VanishedDeviceFailsEveryOperationWithItsCode) {
    openPort();
    pty.hangUp();
    const std::uint8_t byte = 0x41;
    EXPECT_EQ(commErrorCode([&] { port.BytesWaiting(); }), commerr::kBytesWaiting);
    EXPECT_EQ(commErrorCode([&] { port.ReadByte(); }), commerr::kRead);
    EXPECT_EQ(commErrorCode([&] { port.Write(&byte, 1); }), commerr::kWrite);
    EXPECT_EQ(commErrorCode([&] { port.Purge(); }), commerr::kPurge);
    EXPECT_NO_THROW(port.Close());
    EXPECT_FALSE(port.IsOpen());
}

// "COM7" reaches the device its link in the ports folder points at.
TEST_F(CommPortTest, PortNameResolvesThroughThePortsFolder) {
    fs::create_symlink(pty.slavePath(), fs::path(folder.str()) / "COM7");
    port.OpenWith(19200, "COM7", 2);
    ASSERT_TRUE(port.IsOpen());
    const std::uint8_t byte = 0x5A;
    port.Write(&byte, 1);
    EXPECT_EQ(pty.received(1), std::vector<std::uint8_t>{0x5A});
}

} // namespace
} // namespace nv
