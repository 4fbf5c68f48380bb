/*
 * Checks the configuration field table against fixed byte positions and sizes, then checks a new
 * UnitImage's working configuration byte for byte against the factory values. It also requires
 * that buildStartupImage leaves those bytes unchanged.
 */
#include "config/config_block.h"
#include "config/unit_image.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace nv {
namespace {

// Searches the field table by name and returns nullptr when the name is absent, so the caller can
// report an unknown name instead of dereferencing null.
const cfg::ConfigField* findField(std::string_view name) {
    for (const cfg::ConfigField& f : cfg::kConfigFields)
        if (f.name == name) return &f;
    return nullptr;
}

// Where the unit keeps each setting. Two fields of one size swapped in the
// table would still cover the bytes exactly once; this catches it.
TEST(ConfigBlock, EveryFieldLiesWhereTheUnitKeepsIt) {
    struct Case {
        const char* name;
        std::size_t offset;
        std::size_t size;
    };
    const Case cases[] = {
        {"delays", 0, 4},            {"keyTimeout", 12, 1},          {"keyRepeatSeconds", 14, 2},
        {"timeoutHeader", 16, 20},   {"ledHeader", 36, 20},          {"invertPolarity", 57, 1},
        {"beepOff", 58, 1},          {"ledMessageEnable", 59, 1},    {"expansionNo", 60, 1},
        {"ledCapcode", 61, 7},       {"timeoutCapcode", 68, 7},      {"timeoutMessageEnable", 75, 1},
        {"timeoutLedOff", 76, 1},    {"heartbeat", 77, 1},           {"waveOut128Hz", 78, 1},
        {"firmwareMajor", 79, 1},    {"firmwareMinor", 80, 1},       {"fKeyRepeatSeconds", 82, 2},
        {"fKeyTimeout", 84, 1},      {"ledMode", 85, 1},             {"cancelPanel", 86, 1},
        {"sendTwice", 88, 1},        {"diziModel", 100, 1},          {"pllWords", 104, 32},
    };
    for (const Case& c : cases) {
        const cfg::ConfigField* f = findField(c.name);
        ASSERT_NE(f, nullptr) << c.name;
        EXPECT_EQ(f->offset, c.offset) << c.name;
        EXPECT_EQ(f->size, c.size) << c.name;
    }
}

// The bytes a new image starts with, written out byte by byte: a slip in
// the table's start-up column shows here.
TEST(ConfigBlock, NewImageHoldsTheFactorySettings) {
    std::array<Byte, kConfigSettingsSize> expected{};
    // Puts the values into consecutive bytes from `at`; expected.at throws past
    // kConfigSettingsSize, so a row that is too long fails the test rather than overrunning.
    const auto put = [&](std::size_t at, std::initializer_list<int> values) {
        for (const int v : values) expected.at(at++) = static_cast<Byte>(v);
    };
    put(0, {10, 16, 10, 20, 0x01, 0x08, 0x05, 0x00, 0x10, 0x38, 0x02, 0x00, 5, 3, 30, 0});
    // The header texts go in without a zero byte: the 20-byte fields at 16 and 36 are already zero
    // from the value-initialised array, as is every byte that no line here sets.
    std::memcpy(expected.data() + 16, "Timeout Guest:", 14);
    std::memcpy(expected.data() + 36, "Paging Guest:", 13);
    put(56, {200, 1});
    // The 14 characters fill both 7-byte capcodes, 61 to 67 and 68 to 74.
    std::memcpy(expected.data() + 61, "12346101234611", 14);
    put(79, {0xFF, 0xFF, 4});
    put(85, {2});
    put(88, {1});
    put(100, {1});
    put(104, {0x20, 0xD2, 0x06, 0x00, 0x83, 0x94, 0x01, 0x00, 0x85, 0xC2, 0x83, 0x00, 0x87, 0x0C, 0x19, 0x00,
              0x19, 0xC7, 0x21, 0x00, 0x0B, 0x00, 0x00, 0x00, 0x4D, 0x00, 0x6C, 0x00, 0x8F, 0x09, 0x00, 0x00});
    put(136, {0xFF});

    const UnitImage image;
    // Compares one byte at a time so that a failure names the offset.
    for (std::size_t b = 0; b < kConfigSettingsSize; ++b) EXPECT_EQ(image.workingConfig[b], expected[b]) << b;

    UnitImage started;
    started.buildStartupImage();
    EXPECT_EQ(started.workingConfig, expected) << "the start-up image keeps them";
}

} // namespace
} // namespace nv
