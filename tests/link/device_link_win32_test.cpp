// The device operations over the Windows serial backend, against nv820-sim
// units on COM ports of Wine (scripts/windows-test.sh starts them): a whole
// Write and Read through \\.\COM12, a unit that falls silent part-way
// through a Read on COM13, and one whose line goes away in the middle of a
// Write (an adapter pulled out) on COM14.

#include "link/comm_port.h"
#include "support/device_link_rig.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace nv::test {
namespace {

// The rig of the other link tests, its line the Windows port itself.
struct Win32LinkRigLine {
    TCommPort port;
};

struct Win32LinkRig : Win32LinkRigLine, DeviceOperations<QuickSleepHooks> {
    explicit Win32LinkRig(const std::string& portName) : DeviceOperations(port) {
        window.portIndex = std::stoi(portName.substr(3)) - 1;
    }
};

std::string portFrom(const char* variable) {
    const char* name = std::getenv(variable);
    return name == nullptr ? std::string() : std::string(name);
}

TEST(DeviceLinkWin32, WhatAWriteStoresComesBackByRead) {
    const std::string portName = portFrom("NV_TEST_SERIAL_PORT");
    if (portName.empty()) GTEST_SKIP() << "no unit: NV_TEST_SERIAL_PORT names none";

    Win32LinkRig writer(portName);
    writer.image.buildStartupImage();
    std::memcpy(writer.image.keyTable[3].capcode, "1654321", kCapcodeDigits);
    writer.image.setConfigByte(cfg::kLedMode, 1);
    writer.transfer.WriteDevice();
    ASSERT_EQ(writer.hooks.messageTexts(), std::vector<std::string>{msg::kTransmitSuccess});
    writer.port.Close();

    Win32LinkRig reader(portName);
    reader.image.buildStartupImage();
    reader.transfer.ReadDevice();
    EXPECT_EQ(reader.hooks.messageTexts(), std::vector<std::string>{msg::kReadSuccess});
    EXPECT_EQ(std::string(reader.image.keyTable[3].capcode, kCapcodeDigits), "1654321");
    EXPECT_EQ(reader.image.workingConfig[cfg::kLedMode], 1);
    EXPECT_EQ(reader.image.databaseImage, writer.image.databaseImage);
    EXPECT_EQ(reader.window.versionCaption, "1.05");
    EXPECT_FALSE(reader.port.IsOpen());
}

TEST(DeviceLinkWin32, AUnitFallingSilentPartWayIsAFailedReadThatChangesNothing) {
    const std::string portName = portFrom("NV_TEST_SILENT_UNIT_PORT");
    if (portName.empty()) GTEST_SKIP() << "no unit: NV_TEST_SILENT_UNIT_PORT names none";

    Win32LinkRig rig(portName);
    rig.image.buildStartupImage();
    rig.image.setConfigByte(cfg::kLedMode, 3);
    const UnitImage before = rig.image;
    rig.transfer.ReadDevice();
    expectReadFailedChangingNothing(rig, before, "Transmit Error!");
}

// The messages name the port as Windows users know it: the COM name chosen,
// never a device of another system.
TEST(DeviceLinkWin32, APortGoneMidWriteIsNamedByItsComName) {
    const std::string portName = portFrom("NV_TEST_VANISHING_UNIT_PORT");
    if (portName.empty()) GTEST_SKIP() << "no unit: NV_TEST_VANISHING_UNIT_PORT names none";

    Win32LinkRig rig(portName);
    rig.image.buildStartupImage();
    rig.transfer.WriteDevice();
    const std::vector<std::string> texts = rig.hooks.messageTexts();
    ASSERT_EQ(texts.size(), 2u) << ::testing::PrintToString(texts);
    EXPECT_TRUE(texts[0].starts_with("Communication with the unit failed (serial port error: ")) << texts[0];
    EXPECT_NE(texts[0].find("(" + portName + "))"), std::string::npos) << texts[0];
    EXPECT_EQ(texts[1], msg::kWriteFailedAfterErase);
    for (const std::string& text : texts) EXPECT_EQ(text.find("/dev/"), std::string::npos) << text;
    EXPECT_FALSE(rig.port.IsOpen());
}

} // namespace
} // namespace nv::test
