// The device operations over the Windows serial backend, against nv820-sim
// units on COM ports of Wine (scripts/windows-test.sh starts them): a whole
// Write and Read through \\.\COM12, and a unit that falls silent part-way
// through a Read on COM13.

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

} // namespace
} // namespace nv::test
