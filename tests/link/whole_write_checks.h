#pragma once
// A whole Write checked to the byte, run on both kinds of line: the in-memory
// one everywhere, and a real port with the unit on a pseudo-terminal where
// there are pseudo-terminals.

#include "support/device_link_rig.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>

namespace nv::test {

// A start-up image with edits in the keys, the database and the configuration.
inline void editedImage(UnitImage& image) {
    image.buildStartupImage();
    std::memcpy(image.keyTable[3].capcode, "0012345", kCapcodeDigits);
    image.keyTable[3].messageType = 2;
    image.keyTable[18].functionBits = 3;
    image.databaseImage[db::slotOffset(2)] = 'H';
    image.databaseImage[db::lengthOffset(2)] = 1;
    image.setConfigWord16(cfg::kKeyRepeatSeconds, 90);
    image.setConfigByte(cfg::kLedMode, 1);
    image.setPllWord(2, 0x83C2A5);
}

// Every block and the model record reach the unit, and the port stays open
// for Reset, which then succeeds.
template <class Rig>
void expectWriteStoresEveryBlockAndResets(Rig& rig) {
    editedImage(rig.image);
    const std::uint32_t settingsSum = std::accumulate(rig.image.workingConfig.begin(), rig.image.workingConfig.end(), 0u);

    rig.transfer.WriteDevice();

    EXPECT_EQ(rig.hooks.messageTexts(), std::vector<std::string>{msg::kTransmitSuccess});
    EXPECT_EQ(rig.window.writeEnabled, true);
    EXPECT_EQ(rig.window.resetEnabled, true);
    EXPECT_TRUE(rig.port.IsOpen());
    EXPECT_EQ(rig.hooks.statusTexts,
              (std::vector<std::string>{" Verify ......", " Erase ......", " Write ......", " Read ......", " Ready",
                                        " Write ......", " Read ......", " Write ......", " Read ......", " Ready",
                                        " Ready"}));
    EXPECT_EQ(rig.hooks.progressPosition, 0);

    std::vector<Byte> config(kBlockSize, 0xFF);
    std::copy(rig.image.workingConfig.begin(), rig.image.workingConfig.end(), config.begin());
    EXPECT_EQ(rig.unitBytes(kConfigAddress, kBlockSize), config);
    std::vector<Byte> database = bytesOf(rig.image.databaseImage);
    EXPECT_EQ(std::vector<Byte>(database.begin() + 33, database.begin() + 40),
              (std::vector<Byte>{'0', '0', '1', '2', '3', '4', '5'}));
    EXPECT_EQ(rig.unitBytes(kDatabaseAddress, kBlockSize), database);

    // The name, six zero bytes, the sum of the 2048-byte block (1844 of them 0xFF).
    const auto record = rig.unitBytes(kModelRecordAddress, kModelRecordSize);
    const std::uint16_t sum = static_cast<std::uint16_t>((settingsSum + 1844u * 255u) % 65536u);
    std::vector<Byte> expected = {'N', 'V', '8', '2', '0', 'D', 'i', 'z', 'i', 0, 0, 0, 0, 0, 0,
                                  static_cast<Byte>(sum & 0xFF), static_cast<Byte>(sum >> 8), 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(record, expected);

    rig.connection.SendReset();
    EXPECT_EQ(rig.hooks.lastStatus(), msg::kResetSuccess);
    EXPECT_EQ(rig.window.resetEnabled, false);
}

} // namespace nv::test
