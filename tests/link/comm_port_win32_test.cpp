// The Windows serial backend against the system's own calls (under Wine or on
// Windows). The tests with a unit need one on a COM port named in
// NV_TEST_SERIAL_PORT; scripts/windows-test.sh puts nv820-sim there, on a
// port above COM9 so that the device-path form of the name is what opens it.

#include "link/comm_port.h"

#include "common/wide_text_win32.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <thread>

namespace nv {
namespace {

template <typename F>
std::optional<ECommError> commError(F&& action) {
    try {
        action();
    } catch (const ECommError& e) {
        return e;
    }
    return std::nullopt;
}

HANDLE openExclusively(const std::string& path) {
    return CreateFileW(wideFromUtf8(path).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
}

TEST(CommPortWin32, APortWithNothingBehindItIsRefusedAsNotOpened) {
    TCommPort port;
    const auto error = commError([&] { port.OpenWith(19200, "COM29", 2); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->Code, commerr::kOpen);
    EXPECT_NE(error->SystemError, 0u);
    EXPECT_FALSE(port.IsOpen());
    EXPECT_EQ(commError([&] { port.BytesWaiting(); })->Code, commerr::kNotOpen);
}

// Wine lets a second program open a COM port it already has open, so the
// refusal is shown on a file held the same way: the name after the device
// prefix is a path, and Windows refuses a second opener with the same error.
TEST(CommPortWin32, ADeviceHeldByAnotherProgramIsRefusedWithTheOpenError) {
    test::ScratchFolder folder;
    const std::string held = folder.file("held");
    const HANDLE holder = openExclusively(held);
    ASSERT_NE(holder, INVALID_HANDLE_VALUE);

    TCommPort port;
    const auto error = commError([&] { port.OpenWith(19200, held, 2); });
    CloseHandle(holder);
    ASSERT_TRUE(error);
    EXPECT_EQ(error->Code, commerr::kOpen);
    EXPECT_EQ(error->SystemError, static_cast<std::uint32_t>(ERROR_SHARING_VIOLATION));
    EXPECT_FALSE(port.IsOpen());
}

TEST(CommPortWin32, ADeviceThatIsNoSerialPortIsClosedAgainAfterTheLineSettingsFail) {
    test::ScratchFolder folder;
    const std::string plain = folder.file("plain");
    CloseHandle(openExclusively(plain));

    TCommPort port;
    const auto error = commError([&] { port.OpenWith(19200, plain, 2); });
    ASSERT_TRUE(error);
    EXPECT_EQ(error->Code, commerr::kGetState);
    EXPECT_FALSE(port.IsOpen());
    // Nothing of the failed open holds the file any more.
    const HANDLE again = openExclusively(plain);
    EXPECT_NE(again, INVALID_HANDLE_VALUE);
    CloseHandle(again);
}

class CommPortWin32Unit : public ::testing::Test {
protected:
    void SetUp() override {
        const char* name = std::getenv("NV_TEST_SERIAL_PORT");
        if (name == nullptr || *name == '\0') GTEST_SKIP() << "no unit: NV_TEST_SERIAL_PORT names none";
        portName = name;
    }

    DCB lineSettings() {
        DCB dcb{};
        dcb.DCBlength = sizeof(DCB);
        EXPECT_TRUE(GetCommState(reinterpret_cast<HANDLE>(port.Handle()), &dcb));
        return dcb;
    }

    // The unit answers within milliseconds; five seconds means it never will.
    std::optional<std::uint8_t> nextByte() {
        const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < giveUp) {
            if (port.BytesWaiting() > 0) return port.ReadByte();
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
        }
        return std::nullopt;
    }

    std::string portName;
    TCommPort port;
};

TEST_F(CommPortWin32Unit, OpensTheLineAsTheUnitNeedsItAndTalksToTheUnit) {
    port.OpenWith(19200, portName, 2);
    ASSERT_TRUE(port.IsOpen());

    const DCB dcb = lineSettings();
    EXPECT_EQ(dcb.BaudRate, 19200u);
    EXPECT_EQ(dcb.ByteSize, 8);
    EXPECT_EQ(dcb.Parity, NOPARITY);
    EXPECT_EQ(dcb.StopBits, TWOSTOPBITS);
    EXPECT_EQ(dcb.fBinary, 1u);
    EXPECT_EQ(dcb.fOutxCtsFlow, 0u);
    EXPECT_EQ(dcb.fOutxDsrFlow, 0u);
    EXPECT_EQ(dcb.fOutX, 0u);
    EXPECT_EQ(dcb.fInX, 0u);
    EXPECT_EQ(dcb.fDtrControl, static_cast<DWORD>(DTR_CONTROL_ENABLE));
    EXPECT_EQ(dcb.fRtsControl, static_cast<DWORD>(RTS_CONTROL_ENABLE));

    // The handshake: the unit answers 0x0E with 0x06.
    const std::uint8_t handshake = 0x0E;
    port.Write(&handshake, 1);
    EXPECT_EQ(nextByte(), std::optional<std::uint8_t>(0x06));
    EXPECT_EQ(port.BytesWaiting(), 0u);

    port.Write(&handshake, 1);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    port.Purge();
    EXPECT_EQ(port.BytesWaiting(), 0u) << "a purge empties the receive queue";

    port.SetBaudRate(9600);
    EXPECT_EQ(lineSettings().BaudRate, 9600u) << "a new rate reaches an open port";

    port.Close();
    EXPECT_FALSE(port.IsOpen());
    port.OpenWith(19200, portName, 2);
    port.Write(&handshake, 1);
    EXPECT_EQ(nextByte(), std::optional<std::uint8_t>(0x06)) << "the port opens again after a close";
}

// Linux keeps a pseudo-terminal at 8 bits without parity whatever it is
// told, so the 7E2 selector cannot be seen on the unit's line here.
TEST_F(CommPortWin32Unit, FramingAndRateOfTheSelectorsReachTheLine) {
    struct Case {
        int framing;
        BYTE byteSize;
        BYTE parity;
        BYTE stopBits;
    };
    for (const Case c : {Case{1, 8, NOPARITY, ONESTOPBIT}, Case{2, 8, NOPARITY, TWOSTOPBITS}}) {
        port.OpenWith(38400, portName, c.framing);
        const DCB dcb = lineSettings();
        EXPECT_EQ(dcb.BaudRate, 38400u) << c.framing;
        EXPECT_EQ(dcb.ByteSize, c.byteSize) << c.framing;
        EXPECT_EQ(dcb.Parity, c.parity) << c.framing;
        EXPECT_EQ(dcb.StopBits, c.stopBits) << c.framing;
        port.Close();
    }
}

} // namespace
} // namespace nv
