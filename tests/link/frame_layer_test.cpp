/*
 * Checks the frame layer over an in-memory line: stuffing and unstuffing, the layout, tags,
 * lengths, sums and command complements of request frames, how an acknowledgement is judged,
 * timeouts counted in empty polls, and how responses are gathered. MemoryLink keeps what was
 * written and hands back bytes that were fed now or at set points of its own clock, while
 * RecordingUiHooks keeps boxes, status texts, progress and sleeps and lets a test act during a
 * poll. Request checks take the written bytes, drop the final 0x03 and unstuff the rest before
 * reading fields at fixed offsets. Response checks feed the line first, then call ReadResponse and
 * compare what it stored.
 */
#include "config/image_file.h"
#include "config/unit_image.h"
#include "link/device_read.h"
#include "link/frame_layer.h"
#include "link/memory_link.h"
#include "support/recording_ui_hooks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <numeric>
#include <vector>

namespace nv {
namespace {

using Bytes = std::vector<std::uint8_t>;

// The unit's side of stuffing, written out independently of the code under test.
Bytes stuffedByTheUnit(const Bytes& plain) {
    // Each 0x03 or 0x1B becomes 0x1B followed by its complement, so 0x03 goes out as 1B FC and
    // 0x1B as 1B E4. Every other byte passes as it is, which is why no 0x03 is left inside the
    // stuffed bytes.
    Bytes out;
    for (const std::uint8_t b : plain) {
        if (b == 0x03 || b == 0x1B) {
            out.push_back(0x1B);
            out.push_back(static_cast<std::uint8_t>(~b));
        } else {
            out.push_back(b);
        }
    }
    return out;
}

Bytes unstuffed(Bytes bytes) {
    // UnstuffBytes works in place and returns the shorter length, so the resize drops the stale
    // tail behind it.
    bytes.resize(FrameLayer::UnstuffBytes(bytes.data(), bytes.size()));
    return bytes;
}

// A request as it left the wire: ETX removed and unstuffed.
Bytes requestOnWire(const Bytes& wire) {
    // A request must end in exactly one 0x03. Any other 0x03 in it means the stuffing missed a
    // byte.
    EXPECT_FALSE(wire.empty());
    EXPECT_EQ(wire.back(), 0x03);
    EXPECT_EQ(std::count(wire.begin(), wire.end(), std::uint8_t{0x03}), 1) << "0x03 inside a frame";
    return unstuffed(Bytes(wire.begin(), wire.end() - 1));
}

// Reads two bytes with the low byte first. at() throws on a frame that is too short instead of
// reading past its end.
unsigned le16(const Bytes& b, std::size_t at) { return static_cast<unsigned>(b.at(at) | (b.at(at + 1) << 8)); }

// ---------------------------------------------------------------- stuffing

TEST(FrameStuffing, EveryByteValueRoundTrips) {
    // The buffer has 600 bytes of room. Only two of the 256 values need escaping, so the stuffed
    // length is 256 + 2 = 258.
    std::vector<std::uint8_t> buffer(600);
    for (std::size_t i = 0; i < 256; ++i) buffer[i] = static_cast<std::uint8_t>(i);
    const Bytes plain(buffer.begin(), buffer.begin() + 256);

    const std::size_t grown = FrameLayer::StuffBytes(buffer.data(), 256, buffer.size());
    ASSERT_EQ(grown, 258u);
    const Bytes wire(buffer.begin(), buffer.begin() + static_cast<std::ptrdiff_t>(grown));
    EXPECT_EQ(wire, stuffedByTheUnit(plain));
    EXPECT_EQ(std::count(wire.begin(), wire.end(), std::uint8_t{0x03}), 0);

    // Unstuffing in the same buffer must give back the original 256 bytes in their first 256
    // places.
    EXPECT_EQ(FrameLayer::UnstuffBytes(buffer.data(), grown), 256u);
    EXPECT_EQ(Bytes(buffer.begin(), buffer.begin() + 256), plain);
}

TEST(FrameStuffing, UnstuffingCases) {
    struct Case {
        Bytes in, out;
    };
    const Case cases[] = {
        {{0x1B, 0xFC}, {0x03}},
        {{0x1B, 0xE4}, {0x1B}},
        {{0x1B, 0x00}, {0xFF}},               // the byte after an escape is complemented, whatever it is
        {{0x1B, 0x1B}, {0xE4}},               // an escape cannot escape itself
        {{0x02, 0x1B, 0xFC, 0x1B, 0xE4, 0x41}, {0x02, 0x03, 0x1B, 0x41}},
        {{0x41, 0x1B}, {0x41}},               // a lone escape at the end stands for nothing
        {{}, {}},
    };
    // The byte after any 0x1B is complemented. So 1B 00 gives FF, and 1B 1B gives E4 instead of a
    // literal escape.
    for (const Case& c : cases) EXPECT_EQ(unstuffed(c.in), c.out);
}

TEST(FrameStuffing, TooSmallACapacityLeavesTheBufferAlone) {
    Bytes buffer{0x03, 0x41, 0x1B, 0x00};
    const Bytes before = buffer;
    // Of these 3 bytes, 0x03 and 0x1B each take two, so 3 bytes need 5. With room for only 4, the
    // result is 0 and not one byte is changed.
    EXPECT_EQ(FrameLayer::StuffBytes(buffer.data(), 3, 4), 0u);   // needs 5
    EXPECT_EQ(buffer, before);
}

// ------------------------------------------------------ over an in-memory line

class FrameLayerTest : public ::testing::Test {
protected:
    MemoryLink port;
    UnitImage image;
    test::RecordingUiHooks hooks;
    FrameLayer link{port, hooks};

    void SetUp() override { ASSERT_NO_THROW(port.OpenWith(19200, "COM1", 2)); }

    // Time spent waiting for the unit: on the line, and the last poll's sleep.
    long long waitedMs() const {
        // Adds the line's simulated waiting time to the milliseconds the hooks were asked to
        // sleep. The timeout tests rely on this total to count polls of 50 or 3 ms.
        return std::chrono::duration_cast<std::chrono::milliseconds>(port.waited()).count() + hooks.sleptMs;
    }

    // Runs `action` on the given call of processEvents, i.e. during that empty poll.
    void onEmptyPoll(int which, std::function<void()> action) {
        // The counter lives in this one mutable lambda, so it keeps counting across polls. A later
        // onEmptyPoll or onProcessEvents replaces the lambda and starts the count again.
        hooks.onProcessEvents = [this, which, action, calls = 0]() mutable {
            if (++calls == which) action();
        };
    }
};

// Only the second byte, 0x06, makes this an acceptance; the test at 394 shows the other three
// bytes are not looked at.
const Bytes kAck{0x02, 0x06, 0x81, 0x03};

TEST_F(FrameLayerTest, FirstConnectAndSecondRequestMatchTheKnownWireBytes) {
    // The ack is fed before the send, so the wait finds it at once and no poll is needed.
    port.feed(kAck);
    EXPECT_TRUE(link.SendFrame(0, 0, cmd::kConnect, 0xE7));
    EXPECT_FALSE(link.LinkError);
    const Bytes connect{0x02, 0x81, 0x0A, 0x00, 0x18, 0xE7, 0x43, 0x6F, 0x72, 0x76, 0x61, 0x6E, 0x74, 0x69,
                        0x64, 0x65, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x98, 0x08, 0x03};
    EXPECT_EQ(port.takeWritten(), connect);

    EXPECT_TRUE(link.SendFrame(kModelRecordAddress, 20, cmd::kRead, 0xED));
    const Bytes read{0x02, 0x82, 0x1E, 0x00, 0x12, 0xED, 0x43, 0x6F, 0x72, 0x76, 0x61, 0x6E, 0x74, 0x69,
                     0x64, 0x65, 0x00, 0x90, 0x09, 0xFF, 0x6F, 0xF6, 0x14, 0x00, 0xC1, 0x08, 0x03};
    EXPECT_EQ(port.takeWritten(), read);
    // Progress counts bytes written, here the 27 of the connect frame plus the 27 of the read
    // frame.
    EXPECT_EQ(hooks.progressPosition, 27 + 27);
    EXPECT_TRUE(hooks.boxes.empty());
}

// Tag values are not stuffed, so byte 1 of the raw wire is the tag. From 0x81, 125 steps reach
// 0xFE; the 127th call uses 0x80 and the 128th 0x81 again, and 0xFF never appears.
TEST_F(FrameLayerTest, HtagRunsFrom0x81To0xFEThenWrapsTo0x80) {
    std::vector<int> tags;
    for (int i = 0; i < 128; ++i) {
        link.SendFrame(kConfigAddress, 2, cmd::kRead, 0xED);
        tags.push_back(port.takeWritten().at(1));
    }
    EXPECT_EQ(tags.front(), 0x81);
    EXPECT_EQ(tags[125], 0xFE);
    EXPECT_EQ(tags[126], 0x80);
    EXPECT_EQ(tags[127], 0x81);
    EXPECT_TRUE(std::all_of(tags.begin(), tags.end(), [](int t) { return t >= 0x80 && t != 0xFF; }));
}

TEST_F(FrameLayerTest, ReadRequestCarriesLengthsButNoData) {
    image.configImage.fill(0x55);
    link.SendFrame(kConfigAddress, 2048, cmd::kRead, 0xED);
    const Bytes frame = requestOnWire(port.takeWritten());
    // 24 header bytes and a 2-byte sum, with no data. The field at offset 2 holds 2058 here and in
    // the 2048-byte write below, so it follows the length named, not the data carried.
    ASSERT_EQ(frame.size(), 26u);
    EXPECT_EQ(le16(frame, 2), 2058u);
    EXPECT_EQ(le16(frame, 22), 2048u);
}

// Sum over everything before the checksum, taken before stuffing; an 0x03
// and an 0x1B in the data each cost one byte more on the wire.
TEST_F(FrameLayerTest, WriteCarriesImageDataSummedThenStuffed) {
    // Only two data bytes need escaping, so the wire grows by exactly two bytes for the data.
    image.configImage.fill(0x00);
    image.configImage[10] = 0x03;
    image.configImage[2000] = 0x1B;
    port.feed(kAck);
    EXPECT_TRUE(link.SendFrame(kConfigAddress, 2048, cmd::kWrite, 0xEE, image.configImage));
    EXPECT_FALSE(link.LinkError);

    const Bytes wire = port.takeWritten();
    const Bytes frame = requestOnWire(wire);
    ASSERT_EQ(frame.size(), 2074u);
    EXPECT_EQ(le16(frame, 2), 2058u);
    EXPECT_EQ(le16(frame, 22), 2048u);
    // The caller's 2048 bytes start at offset 24, straight after the header.
    EXPECT_TRUE(std::equal(image.configImage.begin(), image.configImage.end(), frame.begin() + 24));
    const unsigned sum = std::accumulate(frame.begin(), frame.end() - 2, 0u) & 0xFFFF;
    EXPECT_EQ(le16(frame, 2072), sum);
    const auto checksumEscapes = std::count_if(frame.end() - 2, frame.end(), [](std::uint8_t b) {
        return b == 0x03 || b == 0x1B;
    });
    // Wire length = 2074 plain bytes + 2 escapes in the data + 1 for each escaped checksum byte +
    // the final 0x03.
    EXPECT_EQ(wire.size(), 2074u + 2u + static_cast<std::size_t>(checksumEscapes) + 1u);
}

TEST_F(FrameLayerTest, WriteCarriesExactlyTheCallersBytes) {
    for (std::size_t i = 0; i < kBlockSize; ++i) {
        image.configImage[i] = static_cast<std::uint8_t>(i);
        image.databaseImage[i] = static_cast<std::uint8_t>(i * 3 + 1);
    }
    for (std::size_t i = 0; i < kModelRecordSize; ++i) image.modelImage[i] = static_cast<std::uint8_t>(0xA0 + i);
    S29Image s29{};
    // The i / 256 term shifts the pattern at every 256-byte boundary, so data taken from the wrong
    // offset would not match by chance.
    for (std::size_t i = 0; i < s29.size(); ++i) s29[i] = static_cast<std::uint8_t>(i * 5 + i / 256);

    struct Case {
        std::uint32_t address;
        std::uint16_t n;
        const std::uint8_t* expected;
    };
    // The first case ends at byte 2048 of the config block, so a write up to a block's end is
    // covered.
    const Case cases[] = {
        {kConfigAddress + 2028, 20, image.configImage.data() + 2028},
        {kDatabaseAddress + 100, 20, image.databaseImage.data() + 100},
        {kModelRecordAddress, 20, image.modelImage.data()},
        {kS29ImageAddress + 0x1000, 2048, s29.data() + 0x1000},
        {kS29ImageAddress + 0xF800, 2048, s29.data() + 0xF800},
    };
    for (const Case& c : cases) {
        // Each case feeds its own ack, because every write's wait takes one.
        port.feed(kAck);
        EXPECT_TRUE(link.SendWrite(c.address, std::span(c.expected, c.n)));
        const Bytes frame = requestOnWire(port.takeWritten());
        // 24 header bytes and 2 sum bytes around the n data bytes.
        ASSERT_EQ(frame.size(), 26u + c.n);
        EXPECT_EQ(frame[4], cmd::kWrite);
        EXPECT_EQ(frame[5], 0xEE);
        EXPECT_TRUE(std::equal(c.expected, c.expected + c.n, frame.begin() + 24)) << std::hex << c.address;
    }
}

// Data that does not match the length named, or that no frame holds, is a
// caller's mistake: nothing is sent.
TEST_F(FrameLayerTest, WriteWhoseDataDoesNotFitSendsNothing) {
    const Bytes twenty(20, 0x41);
    // 0xFFFF bytes are one too many to fit a frame, and 0x10000 cannot even be stated in a 16-bit
    // length.
    const Bytes tooLong(0xFFFF, 0x41);
    const Bytes longerThanAFrameCanSay(0x10000, 0x41);
    // A length of 21, then 19, against 20 bytes of data, and then a write with no data at all:
    // each is refused before anything is sent.
    EXPECT_FALSE(link.SendFrame(kConfigAddress, 21, cmd::kWrite, 0xEE, twenty));
    EXPECT_TRUE(link.LinkError);
    // LinkError stays set until cleared, so it is reset to show that the next call sets it again.
    link.LinkError = false;
    EXPECT_FALSE(link.SendFrame(kConfigAddress, 19, cmd::kWrite, 0xEE, twenty));
    EXPECT_TRUE(link.LinkError);
    link.LinkError = false;
    EXPECT_FALSE(link.SendFrame(kConfigAddress, 20, cmd::kWrite, 0xEE));
    EXPECT_TRUE(link.LinkError);
    link.LinkError = false;
    EXPECT_FALSE(link.SendWrite(kS29ImageAddress, tooLong));
    EXPECT_TRUE(link.LinkError);
    link.LinkError = false;
    EXPECT_FALSE(link.SendWrite(kS29ImageAddress, longerThanAFrameCanSay));
    EXPECT_TRUE(link.LinkError);
    // Nothing reached the line and no box was shown: a caller's mistake is not treated as a
    // transmit error.
    EXPECT_TRUE(port.takeWritten().empty());
    EXPECT_TRUE(hooks.boxes.empty());
}

// Each command goes with its own complement.
TEST_F(FrameLayerTest, RequestsCarryTheirCommandsComplement) {
    for (std::uint8_t command : {cmd::kConnect, cmd::kErase, cmd::kRead}) {
        port.feed(kAck);
        // SendRequest works out the complement on its own. Only the read asks for a length.
        link.SendRequest(command, kDatabaseAddress, command == cmd::kRead ? 20 : 0);
        const Bytes frame = requestOnWire(port.takeWritten());
        EXPECT_EQ(frame[4], command);
        EXPECT_EQ(frame[5], static_cast<std::uint8_t>(~command));
        // Drops anything a case left on the line, so it cannot answer the next request.
        port.Purge();
    }
    EXPECT_EQ(complementOf(cmd::kConnect), 0xE7);
    EXPECT_EQ(complementOf(cmd::kErase), 0xEF);
    EXPECT_EQ(complementOf(cmd::kWrite), 0xEE);
    EXPECT_EQ(complementOf(cmd::kRead), 0xED);
}

TEST_F(FrameLayerTest, AcknowledgementIsJudgedByItsSecondByteOnly) {
    struct Case {
        Bytes ack;
        bool accepted;
    };
    // A response is accepted only if its byte 1 is 0x06. A first or last byte of 0x06 does not
    // save 0x15 or 0x00 in that place.
    const Case cases[] = {
        {{0x02, 0x06, 0x81, 0x03}, true},
        {{0xFF, 0x06, 0x00, 0x41}, true},
        {{0x06, 0x06, 0x06, 0x06}, true},
        {{0x02, 0x15, 0x81, 0x03}, false},
        {{0x06, 0x15, 0x06, 0x06}, false},
        {{0x06, 0x00, 0x00, 0x00}, false},
        {{0x00, 0x00, 0x06, 0x06}, false},
    };
    for (const Case& c : cases) {
        link.LinkError = false;
        port.feed(c.ack);
        EXPECT_EQ(link.SendFrame(kDatabaseAddress, 0, cmd::kErase, 0xEF), c.accepted);
        EXPECT_EQ(link.LinkError, !c.accepted);
        // Takes the written frame so that each case's check sees only its own request.
        port.takeWritten();
    }
}

// A rejection is silent: no message, status untouched, nothing purged.
TEST_F(FrameLayerTest, RejectionSetsLinkErrorQuietly) {
    // The 0xAA after the refusal remains waiting, showing that a rejection purges nothing.
    port.feed({0x02, 0x15, 0x81, 0x03, 0xAA});
    EXPECT_FALSE(link.SendFrame(kDatabaseAddress, 0, cmd::kErase, 0xEF));
    EXPECT_TRUE(link.LinkError);
    EXPECT_TRUE(hooks.boxes.empty());
    EXPECT_TRUE(hooks.statusTexts.empty());
    EXPECT_EQ(port.BytesWaiting(), 1u);
}

// The 101st empty poll times out; a byte arriving during it is purged.
TEST_F(FrameLayerTest, SilentUnitGivesOneTransmitErrorAndAPurgedPort) {
    // The byte pair arrives during the 101st empty poll, the one that times out, and is purged
    // with the rest of the line.
    onEmptyPoll(101, [this] { port.feed({0x02, 0x06}); });
    // Progress is set first so the test can show that the timeout resets it to 0.
    hooks.setProgressPosition(27);
    EXPECT_FALSE(link.SendFrame(kDatabaseAddress, 0, cmd::kErase, 0xEF));
    EXPECT_TRUE(link.LinkError);
    ASSERT_EQ(hooks.boxes.size(), 1u);
    EXPECT_EQ(hooks.boxes[0].text, "Transmit Error!");
    EXPECT_EQ(hooks.boxes[0].caption, "NV820 Zeda");
    EXPECT_EQ(hooks.lastStatus(), " Ready");
    EXPECT_EQ(hooks.progressPosition, 0);
    EXPECT_EQ(hooks.eventPolls, 101);
    // 101 empty polls of 50 ms each are 5050 ms in all.
    EXPECT_EQ(waitedMs(), 101 * 50);
    EXPECT_EQ(port.BytesWaiting(), 0u);
}

TEST_F(FrameLayerTest, SilentUnitDuringTheConnectRequestShowsNothing) {
    onEmptyPoll(101, [this] { port.feed({0x02}); });
    // With fast polling each empty poll lasts 3 ms, and a timeout shows no box and sets no status.
    link.FastPoll = true;
    EXPECT_FALSE(link.SendFrame(0, 0, cmd::kConnect, 0xE7));
    EXPECT_TRUE(link.LinkError);
    EXPECT_TRUE(hooks.boxes.empty());
    EXPECT_TRUE(hooks.statusTexts.empty());
    EXPECT_EQ(waitedMs(), 101 * 3);
    EXPECT_EQ(port.BytesWaiting(), 0u);
}

// The wait is on the line: an answer is taken the moment its last byte lands,
// not at the end of the poll it lands in, and the window still gets its
// events once a poll.
TEST_F(FrameLayerTest, AnswerIsNoticedTheMomentItArrives) {
    using std::chrono::milliseconds;
    // The two halves of the ack arrive at 7 ms and at 130 ms of the line's own clock.
    port.feedAt(milliseconds(7), {0x02, 0x06});
    port.feedAt(milliseconds(130), {0x81, 0x03});
    EXPECT_TRUE(link.SendFrame(kDatabaseAddress, 0, cmd::kErase, 0xEF));
    EXPECT_EQ(port.now(), milliseconds(130));
    EXPECT_EQ(hooks.eventPolls, 1 + 3);   // before the first byte; at 7, 57 and 107 ms before the third
    // None of the wait was spent in the hooks' sleep.
    EXPECT_EQ(hooks.sleptMs, 0);
}

// The limit is per byte: a unit that takes 100 polls for every byte is slow, not silent.
TEST_F(FrameLayerTest, EmptyPollsAreCountedPerByte) {
    std::size_t next = 0;
    hooks.onProcessEvents = [&, calls = 0]() mutable {
        // A byte lands every 100th poll, so four ack bytes take 400 polls. Each byte restarts the
        // empty-poll count, and the count never reaches 101.
        if (++calls % 100 == 0 && next < kAck.size()) port.feed({kAck[next++]});
    };
    EXPECT_TRUE(link.SendFrame(kDatabaseAddress, 0, cmd::kErase, 0xEF));
    EXPECT_FALSE(link.LinkError);
    EXPECT_EQ(hooks.eventPolls, 400);
}

TEST_F(FrameLayerTest, ClosedPortSendsNothingAndFailsTheWaitQuietly) {
    // A read's SendFrame does not wait for an answer (the read at 268 succeeds with nothing fed).
    // On a closed port it fails only to send and sets no link error, while the erase, which waits
    // for its ack, does set one.
    port.Close();
    EXPECT_FALSE(link.SendFrame(kConfigAddress, 2048, cmd::kRead, 0xED));
    EXPECT_FALSE(link.LinkError);
    Bytes buffer(100);
    std::size_t length = 99;
    EXPECT_FALSE(link.ReadResponse(buffer.data(), buffer.size(), length));
    EXPECT_FALSE(link.LinkError);
    // A failed wait on a closed port sets length to 0 from the 99 it was given.
    EXPECT_EQ(length, 0u);

    EXPECT_FALSE(link.SendFrame(kDatabaseAddress, 0, cmd::kErase, 0xEF));
    EXPECT_TRUE(link.LinkError);
    EXPECT_TRUE(hooks.boxes.empty());
    EXPECT_FALSE(link.WriteRaw(kAck.data(), kAck.size()));
    EXPECT_TRUE(port.takeWritten().empty());
}

// The port's own errors are not the frame layer's to judge: they reach the
// device operation, which abandons its run, instead of a wait that never ends.
TEST_F(FrameLayerTest, VanishedDeviceRaisesThePortErrorInsteadOfWaiting) {
    port.feed({0x02, 0x06});
    // After the hang-up the port throws ECommError. Both the read and the send pass it on within
    // at most one poll.
    port.hangUp();
    Bytes buffer(100);
    std::size_t length = 0;
    EXPECT_THROW(link.ReadResponse(buffer.data(), buffer.size(), length), ECommError);
    EXPECT_THROW(link.SendFrame(kDatabaseAddress, 0, cmd::kErase, 0xEF), ECommError);
    EXPECT_LE(hooks.eventPolls, 1);
}

// ----------------------------------------------------------- responses

Bytes numbered(std::size_t n, std::uint8_t first) {
    Bytes b(n);
    for (std::size_t i = 0; i < n; ++i) b[i] = static_cast<std::uint8_t>(first + i);
    return b;
}

Bytes join(std::initializer_list<Bytes> parts) {
    Bytes out;
    for (const Bytes& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// An ETX before 15 bytes are stored is noise and dropped; after that it ends the response.
TEST_F(FrameLayerTest, EarlyEtxIsDroppedAndTheFirstAfterFifteenBytesEnds) {
    struct Case {
        Bytes line, stored;
    };
    // 4 + 11 = 15 stored, so the ETX after a is dropped and the one after b ends the response.
    // With c, the ETX after 14 bytes is dropped and 0x70 makes the 15th.
    const Bytes a = numbered(4, 0x40), b = numbered(11, 0x50), c = numbered(14, 0x60);
    const Case cases[] = {
        {join({a, {0x03}, b, {0x03}}), join({a, b})},                         // 5th byte
        {join({c, {0x03}, {0x70}, {0x03}}), join({c, {0x70}})},              // after 14 stored
        {join({{0x03, 0x03}, numbered(15, 0x10), {0x03}}), numbered(15, 0x10)},
        {join({numbered(20, 0x10), {0x03, 0x41}}), numbered(20, 0x10)},      // stops at the ETX
    };
    for (const Case& k : cases) {
        port.Purge();
        port.feed(k.line);
        Bytes buffer(100);
        std::size_t length = 0;
        hooks.progressPosition = 0;
        EXPECT_TRUE(link.ReadResponse(buffer.data(), buffer.size(), length));
        buffer.resize(length);
        EXPECT_EQ(buffer, k.stored);
        // Progress counts only the bytes stored, not the dropped ETXs.
        EXPECT_EQ(hooks.progressPosition, static_cast<int>(length));
    }
    EXPECT_FALSE(link.LinkError);
    // The 0x41 that followed the last case's ETX is still on the line.
    EXPECT_EQ(port.BytesWaiting(), 1u);   // what followed the ETX is left for the caller
}

// However the line splits a response, the same payload comes out.
TEST_F(FrameLayerTest, ResponseSplitAtEveryPointGivesTheSamePayload) {
    // The payload holds both escapable bytes and pairs such as 1B FC. The unit must stuff these in
    // turn, so unstuffing has to get them right whatever the split.
    const Bytes payload{0x03, 0x1B, 0x00, 0xFF, 0x02, 0x03, 0x41, 0x1B, 0xFC, 0xE4};
    Bytes plain{0x02, 0x82, 0x14, 0x00, 0x12, 0xED, 0x00, 0x90, 0x09, 0xFF, 0x6F, 0xF6, 0x0A, 0x00};
    plain.insert(plain.end(), payload.begin(), payload.end());
    // 26 bytes of at most 255 each cannot exceed 16 bits, so the sum needs no mask before it is
    // split into low and high bytes.
    const unsigned sum = std::accumulate(plain.begin(), plain.end(), 0u);
    plain.push_back(static_cast<std::uint8_t>(sum & 0xFF));
    plain.push_back(static_cast<std::uint8_t>(sum >> 8));
    Bytes line = stuffedByTheUnit(plain);
    line.push_back(0x03);

    // Split 0 feeds the whole response on the first poll. Split line.size() feeds it all up front,
    // with nothing left for the poll.
    for (std::size_t split = 0; split <= line.size(); ++split) {
        const Bytes first(line.begin(), line.begin() + static_cast<std::ptrdiff_t>(split));
        const Bytes rest(line.begin() + static_cast<std::ptrdiff_t>(split), line.end());
        if (!first.empty()) port.feed(first);
        // fed belongs to this lambda, so rest is fed once, at the first poll of this round.
        hooks.onProcessEvents = [&, fed = false]() mutable {
            if (!fed && !rest.empty()) port.feed(rest);
            fed = true;
        };
        Bytes buffer(kFrameBufferSize);
        std::size_t length = 0;
        ASSERT_TRUE(link.ReadResponse(buffer.data(), buffer.size(), length)) << "split " << split;
        length = FrameLayer::UnstuffBytes(buffer.data(), length);
        ASSERT_TRUE(responseIsWhole(buffer.data(), length, payload.size())) << "split " << split;
        const auto got = buffer.begin() + kResponseHeaderSize;
        EXPECT_EQ(Bytes(got, got + static_cast<std::ptrdiff_t>(payload.size())), payload) << "split " << split;
    }
    EXPECT_FALSE(link.LinkError);
    EXPECT_TRUE(hooks.boxes.empty());
}

// A unit that never sends its ETX (or sends nothing but ETX) fills the buffer
// and no further: a link error, the rest of the line purged.
TEST_F(FrameLayerTest, EndlessResponseIsALinkErrorNotAnOverrun) {
    constexpr std::size_t kCapacity = 64;
    const Bytes floods[] = {Bytes(300, 0x41), Bytes(300, 0x03)};
    for (const Bytes& flood : floods) {
        link.LinkError = false;
        hooks.boxes.clear();
        port.feed(flood);
        // Sixteen guard bytes of 0xEE follow the stated capacity. If they are still intact
        // afterwards, ReadResponse wrote nothing past the 64 bytes it was allowed.
        Bytes buffer(kCapacity + 16, 0xEE);
        std::size_t length = 0;
        EXPECT_FALSE(link.ReadResponse(buffer.data(), kCapacity, length));
        EXPECT_TRUE(link.LinkError);
        EXPECT_LE(length, kCapacity);
        EXPECT_TRUE(std::all_of(buffer.begin() + kCapacity, buffer.end(), [](std::uint8_t b) { return b == 0xEE; }));
        ASSERT_EQ(hooks.boxes.size(), 1u);
        EXPECT_EQ(hooks.boxes[0].text, "Transmit Error!");
        EXPECT_EQ(port.BytesWaiting(), 0u);
    }
}

TEST_F(FrameLayerTest, ResponseThatStopsHalfwayTimesOut) {
    // Ten bytes with no ETX, then nothing more. The per-byte limit of 101 empty polls of 50 ms
    // ends the wait.
    port.feed(numbered(10, 0x20));
    Bytes buffer(100);
    std::size_t length = 0;
    EXPECT_FALSE(link.ReadResponse(buffer.data(), buffer.size(), length));
    EXPECT_TRUE(link.LinkError);
    ASSERT_EQ(hooks.boxes.size(), 1u);
    EXPECT_EQ(hooks.boxes[0].text, "Transmit Error!");
    EXPECT_EQ(waitedMs(), 101 * 50);
    EXPECT_EQ(hooks.lastStatus(), " Ready");
    EXPECT_EQ(hooks.progressPosition, 0);
}

} // namespace
} // namespace nv
