/*
 * Checks UnitImage's byte layout: a start-up database of nineteen 11-byte keys followed by zero
 * and then 0xFF filler, the model record's name and sum, which configuration bytes a save zeroes
 * or carries through, and the little-endian PLL words inside workingConfig. Each test builds its
 * image directly and calls buildStartupImage, the prepare step and buildModelRecord in the order a
 * write or a save uses them.
 */
#include "config/unit_image.h"

#include <gtest/gtest.h>

#include <cstring>
#include <numeric>

namespace nv {
namespace {

TEST(UnitImage, StartupImageHoldsTheNineteenKeysThenZerosThenFF) {
    UnitImage image;
    image.buildStartupImage();
    image.takeFactorySnapshot();
    // Key i starts at 11 * i: seven capcode digits for 1234560 + i, then the bytes 1, 2, 0, 0.
    for (int i = 0; i < kKeyCount; ++i) {
        const Byte* e = image.databaseImage.data() + 11 * i;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(e), 7), formatCapcode(1234560 + i));
        EXPECT_EQ(e[7], 1);
        EXPECT_EQ(e[8], 2);
        EXPECT_EQ(e[9], 0);
        EXPECT_EQ(e[10], 0);
    }
    // Nineteen keys of 11 bytes end at byte 208; zeros fill 209 to 1818 and 0xFF fills the rest up
    // to 2047.
    for (std::size_t b = 209; b <= 1818; ++b) ASSERT_EQ(image.databaseImage[b], 0) << b;
    for (std::size_t b = 1819; b < 2048; ++b) ASSERT_EQ(image.databaseImage[b], 0xFF) << b;
    EXPECT_EQ(image.factorySnapshot, image.databaseImage);
    EXPECT_EQ(std::memcmp(image.workingConfig.data() + cfg::kLedCapcode, "1234610", 7), 0);
    EXPECT_EQ(std::memcmp(image.workingConfig.data() + cfg::kTimeoutCapcode, "1234611", 7), 0);
}

TEST(UnitImage, ModelRecordForWriteCarriesSumOfSettingsPlusFilledBytes) {
    UnitImage image;
    image.buildStartupImage();
    const unsigned settingsSum =
        std::accumulate(image.workingConfig.begin(), image.workingConfig.end(), 0u);
    image.prepareConfigForWrite();
    image.modelImage.fill(0x00);
    image.buildModelRecord(true);
    // The write sum counts the settings plus 1844 bytes of 255, that is (S + 470220) mod 65536 for
    // a settings sum S; 1844 is 2048 minus 204, the start of the bytes a save zeroes.
    const unsigned expected = (settingsSum + 1844u * 255u) % 65536u;
    EXPECT_EQ(image.modelImage[15], expected & 0xFF);
    EXPECT_EQ(image.modelImage[16], expected >> 8);
    EXPECT_EQ(std::memcmp(image.modelImage.data(), "NV820Dizi\0\0\0\0\0\0", 15), 0);
    // A record built for a write fills bytes 17 to 19 with 0xFF, while a save keeps them.
    for (std::size_t b = 17; b < 20; ++b) EXPECT_EQ(image.modelImage[b], 0xFF);
}

TEST(UnitImage, SaveRightAfterCreationSumsTheSettingsAlone) {
    UnitImage image;
    image.buildStartupImage();
    image.prepareConfigForSave();
    // Right after start-up, a save zeroes configuration bytes 204 to 2047, so the sum is the
    // settings alone.
    for (std::size_t b = 204; b < 2048; ++b) ASSERT_EQ(image.configImage[b], 0) << b;
    const unsigned settingsSum =
        std::accumulate(image.workingConfig.begin(), image.workingConfig.end(), 0u);
    EXPECT_EQ(image.configSum(), settingsSum % 65536u);
    image.modelImage[17] = 0x12;
    image.buildModelRecord(false);
    EXPECT_EQ(image.modelImage[17], 0x12) << "save keeps bytes 17..19";
}

TEST(UnitImage, OutOfTableBytesAreCarriedUnchanged) {
    UnitImage image;
    image.buildStartupImage();
    image.databaseImage[8] = 7;                // baudCode outside its table
    image.databaseImage[0] = 'Z';              // non-digit capcode
    // Loading and storing keys must not normalise bytes the key fields cannot represent.
    image.loadKeysFromDatabase();
    image.storeKeysInDatabase();
    EXPECT_EQ(image.databaseImage[8], 7);
    EXPECT_EQ(image.databaseImage[0], 'Z');
    image.configImage[12] = 77;
    image.loadConfigFromImage();
    image.prepareConfigForSave();
    EXPECT_EQ(image.configImage[12], 77);
}

TEST(UnitImage, PllWordsAreLittleEndianInsideWorkingConfig) {
    UnitImage image;
    // Default PLL word 0 is present without buildStartupImage and is stored from byte 104, low
    // byte first.
    EXPECT_EQ(image.pllWord(0), 0x06D220u);
    EXPECT_EQ(image.workingConfig[104], 0x20);
    EXPECT_EQ(image.workingConfig[105], 0xD2);
    EXPECT_EQ(image.workingConfig[106], 0x06);
    image.setPllWord(7, 0x00ABCDEF);
    // Word 7 starts at 104 + 4 * 7 = 132, and its low byte 0xEF comes first.
    EXPECT_EQ(image.workingConfig[132], 0xEF);
    EXPECT_EQ(image.pllWord(7), 0x00ABCDEFu);
}

} // namespace
} // namespace nv
