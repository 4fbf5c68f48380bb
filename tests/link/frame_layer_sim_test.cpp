// The frame layer against the simulated unit, which decodes requests with a
// codec of its own: what one side stuffs and sums the other must accept.

#include "config/unit_image.h"
#include "link/device_read.h"
#include "link/frame_layer.h"
#include "sim/sim_link.h"
#include "support/recording_ui_hooks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace nv {
namespace {

class FrameLayerSimTest : public ::testing::Test {
protected:
    sim::SimLink line;
    UnitImage image;
    test::RecordingUiHooks hooks;
    FrameLayer link{line, hooks};

    void SetUp() override { ASSERT_NO_THROW(line.OpenWith(19200, "COM1", 2)); }

    void connect() {
        link.setFastPoll(true);
        link.SendFrame(0, 0, cmd::kConnect, 0xE7);
        link.setFastPoll(false);
    }

    std::vector<std::uint8_t> read(std::uint32_t address, std::uint16_t n) {
        std::vector<std::uint8_t> response(kFrameBufferSize);
        std::size_t length = 0;
        link.SendFrame(address, n, cmd::kRead, 0xED);
        if (!link.ReadResponse(response.data(), response.size(), length)) return {};
        length = FrameLayer::UnstuffBytes(response.data(), length);
        if (!responseIsWhole(response.data(), length, n)) return {};
        const auto payload = response.begin() + kResponseHeaderSize;
        return {payload, payload + n};
    }
};

TEST_F(FrameLayerSimTest, EraseWriteAndReadBackABlockFullOfEscapes) {
    for (std::size_t i = 0; i < kBlockSize; ++i)
        image.configImage[i] = static_cast<std::uint8_t>(i % 3 == 0 ? 0x03 : i % 3 == 1 ? 0x1B : i);

    connect();
    ASSERT_FALSE(link.linkError());
    link.SendFrame(kDatabaseAddress, 0, cmd::kErase, 0xEF);
    ASSERT_FALSE(link.linkError());
    EXPECT_EQ(read(kModelRecordAddress, 20), std::vector<std::uint8_t>(20, 0xFF));

    link.SendFrame(kConfigAddress, 2048, cmd::kWrite, 0xEE, image.configImage);
    ASSERT_FALSE(link.linkError());
    EXPECT_EQ(read(kConfigAddress, 2048), std::vector<std::uint8_t>(image.configImage.begin(), image.configImage.end()));
    EXPECT_FALSE(link.linkError());
    EXPECT_TRUE(hooks.boxes.empty());
}

TEST_F(FrameLayerSimTest, RejectedWriteSetsLinkErrorWithoutAMessage) {
    line.withUnit([](sim::SimulatedUnit& u) { u.faults().rejectCommand = cmd::kWrite; });
    connect();
    ASSERT_FALSE(link.linkError());
    link.SendFrame(kModelRecordAddress, 20, cmd::kWrite, 0xEE, image.modelImage);
    EXPECT_TRUE(link.linkError());
    EXPECT_TRUE(hooks.boxes.empty());
}

TEST_F(FrameLayerSimTest, SilentUnitTimesOutQuietlyOnConnectAndLoudlyAfter) {
    line.withUnit([](sim::SimulatedUnit& u) { u.faults().silent = true; });
    connect();
    EXPECT_TRUE(link.linkError());
    EXPECT_TRUE(hooks.boxes.empty());

    link.clearLinkError();
    link.SendFrame(kDatabaseAddress, 0, cmd::kErase, 0xEF);
    EXPECT_TRUE(link.linkError());
    ASSERT_EQ(hooks.boxes.size(), 1u);
    EXPECT_EQ(hooks.boxes[0].text, "Transmit Error!");
}

} // namespace
} // namespace nv
