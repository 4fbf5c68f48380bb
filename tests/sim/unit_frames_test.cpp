/*
 * Tests the frame codec the simulated unit uses on the wire. stuff and unstuff convert between
 * plain bytes and the escaped form that never contains an end byte. parseRequest takes a frame
 * without its trailing end byte and returns either a request or a FrameFault together with the
 * htag it saw. ackFrame, rejectFrame and readResponseFrame build answers. Results are checked
 * against captured tool requests and against the independent encoders in simtest, so a shared
 * mistake in one implementation would not go unseen.
 */
#include "sim/unit_frames.h"
#include "sim/wire.h"

#include <gtest/gtest.h>

namespace nv::sim {
namespace {

// The tool's first request after start: a connect with Htag 0x81.
const Bytes kFirstConnect{0x02, 0x81, 0x0A, 0x00, 0x18, 0xE7, 0x43, 0x6F, 0x72, 0x76, 0x61, 0x6E, 0x74, 0x69,
                          0x64, 0x65, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x98, 0x08, 0x03};
// Its second: a read of the 20-byte model record.
const Bytes kModelRead{0x02, 0x82, 0x1E, 0x00, 0x12, 0xED, 0x43, 0x6F, 0x72, 0x76, 0x61, 0x6E, 0x74, 0x69,
                       0x64, 0x65, 0x00, 0x90, 0x09, 0xFF, 0x6F, 0xF6, 0x14, 0x00, 0xC1, 0x08, 0x03};

// Every wire here ends with its end byte, and the parser and unstuff expect frames with it
// removed.
std::span<const std::uint8_t> withoutEtx(const Bytes& wire) { return std::span(wire).first(wire.size() - 1); }

TEST(UnitFrames, StuffingRoundTripsEveryByteValue) {
    Bytes all;
    for (int v = 0; v < 256; ++v) all.push_back(static_cast<std::uint8_t>(v));
    const Bytes wire = stuff(all);
    // Only 0x03 and 0x1B need escapes, each growing from one byte to two, so 256 values become 258
    // bytes.
    EXPECT_EQ(wire.size(), all.size() + 2);
    EXPECT_EQ(std::count(wire.begin(), wire.end(), kEtx), 0);
    EXPECT_EQ(unstuff(wire), all);
    // The simtest encoder is written separately, so the two stuffing implementations must agree
    // byte for byte.
    EXPECT_EQ(wire, simtest::stuffed(all));
}

TEST(UnitFrames, UnstuffingAcceptsOnlyTheTwoEscapes) {
    struct Case {
        Bytes in;
        std::optional<Bytes> out;
    };
    const Case cases[] = {
        {{0x1B, 0xFC}, Bytes{0x03}},
        {{0x1B, 0xE4}, Bytes{0x1B}},
        {{0x41, 0x1B, 0xE4, 0x1B, 0xFC, 0x42}, Bytes{0x41, 0x1B, 0x03, 0x42}},
        {{0x1B, 0x00}, std::nullopt},       // never put on the line by the tool
        {{0x41, 0x1B}, std::nullopt},       // escape with nothing behind it
        {{}, Bytes{}},
    };
    for (const Case& c : cases) EXPECT_EQ(unstuff(c.in), c.out) << ::testing::PrintToString(c.in);
}

TEST(UnitFrames, ParsesTheToolsFirstTwoRequests) {
    const ParsedRequest connect = parseRequest(withoutEtx(kFirstConnect));
    ASSERT_EQ(connect.fault, FrameFault::None);
    EXPECT_EQ(connect.request.htag, 0x81);
    EXPECT_EQ(connect.request.command, kConnect);
    EXPECT_EQ(connect.request.address, 0u);

    const ParsedRequest read = parseRequest(withoutEtx(kModelRead));
    ASSERT_EQ(read.fault, FrameFault::None);
    EXPECT_EQ(read.request.htag, 0x82);
    EXPECT_EQ(read.request.command, kRead);
    EXPECT_EQ(read.request.address, 0x99000u);
    // A read carries a byte count but no data.
    EXPECT_EQ(read.request.dataLength, 20);
    EXPECT_TRUE(read.request.data.empty());
}

TEST(UnitFrames, WriteDataComesOutAsSentWhateverItHolds) {
    // The data includes both escaped values and the escape codes themselves, so any double
    // unstuffing or skipped escape would change it.
    const simtest::Bytes data{0x03, 0x1B, 0x02, 0x00, 0xFF, 0xFC, 0xE4};
    const Bytes wire = simtest::writeRequest(0x90, 0x98000, data);
    const ParsedRequest parsed = parseRequest(withoutEtx(wire));
    ASSERT_EQ(parsed.fault, FrameFault::None);
    EXPECT_EQ(parsed.request.data, data);
    EXPECT_EQ(parsed.request.dataLength, data.size());
}

TEST(UnitFrames, SpoiledRequestsAreToldApart) {
    using simtest::RequestSpec;
    const RequestSpec write = simtest::spec(0x85, kWrite, 0x98000, 2, {1, 2});
    struct Case {
        const char* what;
        Bytes wire;
        FrameFault fault;
    };
    // Each case spoils exactly one field of an otherwise valid write, so only one fault can apply.
    auto spoil = [&](auto change) {
        RequestSpec s = write;
        change(s);
        return simtest::requestBytes(s);
    };
    const Case cases[] = {
        {"checksum", spoil([](RequestSpec& s) { s.checksumDelta = 1; }), FrameFault::BadChecksum},
        {"command complement", spoil([](RequestSpec& s) { s.complement = 0xEF; }), FrameFault::BadCommandComplement},
        {"address complement", spoil([](RequestSpec& s) { s.addressComplement = 0x67FFE; }),
         FrameFault::BadAddressComplement},
        {"length field", spoil([](RequestSpec& s) { s.lengthField = 13; }), FrameFault::BadLength},
        {"data shorter than N", spoil([](RequestSpec& s) { s.dataLength = 3; }), FrameFault::BadLength},
        {"identifier", spoil([](RequestSpec& s) { s.identifierFirst = 'c'; }), FrameFault::BadIdentifier},
        {"too short", Bytes{0x02, 0x85, 0x0A, 0x00, 0x18, 0x03}, FrameFault::TooShort},
        {"bad escape", Bytes{0x02, 0x85, 0x1B, 0x11, 0x03}, FrameFault::BadStuffing},
    };
    for (const Case& c : cases) {
        const ParsedRequest parsed = parseRequest(withoutEtx(c.wire));
        EXPECT_EQ(parsed.fault, c.fault) << c.what;
        // The htag is reported even for frames too short or badly escaped to parse, so the
        // rejection can carry it.
        EXPECT_EQ(parsed.htag, 0x85) << c.what;
    }
}

TEST(UnitFrames, ReadResponseHasTheAgreedLayout) {
    // 0x03 and 0x1B in the payload make the response itself need escapes.
    const Bytes payload{0x01, 0x03, 0x1B, 0x05};
    const Bytes wire = readResponseFrame(0x86, 0x99000, payload);
    const auto answer = simtest::parseReadAnswer(wire);
    ASSERT_TRUE(answer.has_value());
    EXPECT_EQ(answer->htag, 0x86);
    EXPECT_EQ(answer->address, 0x99000u);
    EXPECT_EQ(answer->payload, payload);
    // The tool takes the payload from index 14 after unstuffing.
    const auto plain = unstuff(withoutEtx(wire));
    ASSERT_TRUE(plain.has_value());
    EXPECT_EQ(Bytes(plain->begin() + 14, plain->begin() + 18), payload);
}

TEST(UnitFrames, AcknowledgementsCarryTheHtag) {
    // Both frames are four bytes: start, code, the request's htag, end.
    EXPECT_EQ(ackFrame(0x9A), (Bytes{0x02, 0x06, 0x9A, 0x03}));
    EXPECT_EQ(rejectFrame(0x9A), (Bytes{0x02, 0x15, 0x9A, 0x03}));
}

} // namespace
} // namespace nv::sim
