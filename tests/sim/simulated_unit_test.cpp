/*
 * Drives SimulatedUnit purely through receive(), feeding request bytes built by simtest helpers
 * and comparing the concatenated answer bytes. readBack issues a read with htag 0x90 and extracts
 * the payload, so memory contents are always observed through the wire protocol rather than by
 * peeking. The tests cover raw handshake and reset exchanges, framed connect, erase, write and
 * read, address checks, spoiled frames, independence from how input is split, oversized and random
 * input, and what a new or blank unit holds. Every test builds a fresh unit, so no state carries
 * between them.
 */
#include "sim/simulated_unit.h"
#include "sim/wire.h"

#include "config/unit_image.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

namespace nv::sim {
namespace {

using simtest::ack;
using simtest::rejection;

// Answers are joined in order and their delay fields are ignored, so only the bytes are compared.
Bytes talk(SimulatedUnit& unit, const Bytes& bytes) {
    Bytes out;
    for (const Answer& a : unit.receive(bytes)) out.insert(out.end(), a.bytes.begin(), a.bytes.end());
    return out;
}

// An answer that does not parse as a read response yields empty bytes, so a rejection never equals
// expected contents.
Bytes readBack(SimulatedUnit& unit, std::uint32_t address, std::uint16_t count) {
    const auto answer = simtest::parseReadAnswer(talk(unit, simtest::readRequest(0x90, address, count)));
    if (!answer) return {};
    return answer->payload;
}

// The sum is kept in 32 bits and cut to 16 at the end: 300 bytes of 0xFF give 76500, returned as
// 10964.
std::uint16_t sumOf(std::span<const std::uint8_t> bytes) {
    std::uint32_t s = 0;
    for (auto b : bytes) s += b;
    return static_cast<std::uint16_t>(s);
}

TEST(SimulatedUnit, AnswersTheRawExchanges) {
    SimulatedUnit unit;
    // A lone 0x0E is answered with a single 0x06, with no frame around it.
    EXPECT_EQ(talk(unit, {0x0E}), Bytes{0x06});
    const Bytes reset{0x43, 0x56, 0x54, 0x58, 0x52, 0x45, 0x53, 0x54, 0x3D, 0x0D};
    EXPECT_EQ(talk(unit, reset), Bytes{0x06});
    // Sent a byte at a time, as a slow line would deliver it.
    Bytes got;
    for (std::uint8_t b : reset) {
        const Bytes part = talk(unit, {b});
        got.insert(got.end(), part.begin(), part.end());
    }
    EXPECT_EQ(got, Bytes{0x06});
    // Nearly the reset text is no reset; the byte that broke it is read afresh.
    EXPECT_EQ(talk(unit, {0x43, 0x56, 0x54, 0x0E}), Bytes{0x06});
    // A carriage return after partial reset text gets no answer.
    EXPECT_EQ(talk(unit, {0x43, 0x56, 0x54, 0x58, 0x0D}), Bytes{});
    // Neither handshakes nor resets count as requests.
    EXPECT_EQ(unit.requestCount(), 0u);
}

TEST(SimulatedUnit, AcknowledgesConnectWithTheRequestsHtag) {
    SimulatedUnit unit;
    EXPECT_EQ(talk(unit, simtest::connectRequest(0x81)), ack(0x81));
    EXPECT_EQ(talk(unit, simtest::connectRequest(0xFE)), ack(0xFE));
    // Each connect counts as one request.
    EXPECT_EQ(unit.requestCount(), 2u);
}

TEST(SimulatedUnit, StoresWhatIsWrittenAndReadsItBack) {
    SimulatedUnit unit(factoryMemory(true));
    Bytes block(2048);
    for (std::size_t i = 0; i < block.size(); ++i) block[i] = static_cast<std::uint8_t>(i * 7);  // 03 and 1B included
    // The erase at 0x90000 clears the sector holding 0x98000 before the write, as the erase test
    // below shows.
    EXPECT_EQ(talk(unit, simtest::eraseRequest(0x82, 0x90000)), ack(0x82));
    EXPECT_EQ(talk(unit, simtest::writeRequest(0x83, 0x98000, block)), ack(0x83));
    // The 2048-byte block holds 0x03 and 0x1B, so both the write request and the read answer must
    // carry escaped bytes correctly.
    EXPECT_EQ(readBack(unit, 0x98000, 2048), block);
    // Untouched memory next to it reads erased.
    EXPECT_EQ(readBack(unit, 0x98800, 4), (Bytes{0xFF, 0xFF, 0xFF, 0xFF}));
    // takeMemoryChanged reports the change once and then clears it, so the second call is false.
    EXPECT_TRUE(unit.takeMemoryChanged());
    EXPECT_FALSE(unit.takeMemoryChanged());
}

TEST(SimulatedUnit, EraseClearsTheWholeSectorHoldingTheAddress) {
    struct Case {
        std::uint32_t eraseAt;
        bool configGone;
        bool firmwareGone;
    };
    // Two addresses land in the sector from 0x90000 and two in the sector ending at 0xEFFFF;
    // 0x9ABCD proves the erase is not limited to the given address.
    const Case cases[] = {
        {0x90000, true, false},
        {0x9ABCD, true, false},
        {0xE0000, false, true},
        {0xEFFFF, false, true},
    };
    for (const Case& c : cases) {
        SimulatedUnit unit;
        EXPECT_EQ(talk(unit, simtest::eraseRequest(0x84, c.eraseAt)), ack(0x84));
        // The model record at 0x99000 and the block at 0x90000 share the first sector, while the
        // firmware version at 0xEFE00 lies in the second.
        const Bytes model = readBack(unit, 0x99000, 20);
        const Bytes firmware = readBack(unit, 0xEFE00, 2);
        EXPECT_EQ(isBlank(model), c.configGone) << std::hex << c.eraseAt;
        EXPECT_EQ(isBlank(readBack(unit, 0x90000, 2048)), c.configGone) << std::hex << c.eraseAt;
        EXPECT_EQ(firmware == (Bytes{0xFF, 0xFF}), c.firmwareGone) << std::hex << c.eraseAt;
    }
}

TEST(SimulatedUnit, RejectsWhatLiesOutsideItsMemory) {
    const Bytes cases[] = {
        simtest::readRequest(0x85, 0x00000, 2),
        simtest::readRequest(0x85, 0x9FFFF, 2),                       // runs off the sector
        simtest::readRequest(0x85, 0xF0000, 1),
        simtest::writeRequest(0x85, 0x9FFFE, {1, 2, 3}),
        simtest::writeRequest(0x85, 0x80000, {1}),
        simtest::eraseRequest(0x85, 0xA0000),
        simtest::requestBytes(simtest::spec(0x85, 0x13)),              // no such command
    };
    // A fresh unit for each case, and a memory snapshot before, show that a rejected request
    // leaves memory as it was.
    for (const Bytes& request : cases) {
        SimulatedUnit unit;
        const UnitMemory before = unit.memory();
        EXPECT_EQ(talk(unit, request), rejection(0x85));
        EXPECT_TRUE(unit.memory() == before);
    }
    SimulatedUnit unit;
    // 0x9FFFE plus two bytes ends exactly at 0x9FFFF, while 0x9FFFF plus two was rejected above.
    EXPECT_EQ(readBack(unit, 0x9FFFE, 2), (Bytes{0xFF, 0xFF}));   // the last bytes of a sector are fine
}

TEST(SimulatedUnit, RejectsASpoiledFrameAndChangesNothing) {
    SimulatedUnit unit;
    const UnitMemory before = unit.memory();
    simtest::RequestSpec badSum = simtest::spec(0x86, 0x11, 0x98000, 1, {0});
    badSum.checksumDelta = 0x100;
    simtest::RequestSpec badComplement = simtest::spec(0x86, 0x10, 0x90000);
    badComplement.complement = 0xEE;
    simtest::RequestSpec badAddress = simtest::spec(0x86, 0x10, 0x90000);
    badAddress.addressComplement = 0;
    // Every spoiled frame is rejected with the htag it carried, even though the frame itself is
    // not trusted.
    for (const auto& request : {badSum, badComplement, badAddress})
        EXPECT_EQ(talk(unit, simtest::requestBytes(request)), rejection(0x86));
    // The rejected write stored nothing, and the next good frame shows no leftover parser state.
    EXPECT_TRUE(unit.memory() == before);
    // And it is ready for the next good one.
    EXPECT_EQ(talk(unit, simtest::connectRequest(0x87)), ack(0x87));
}

TEST(SimulatedUnit, AnswersDoNotDependOnHowTheBytesArrive) {
    // The conversation mixes framed requests with a bare handshake and write data containing 0x03,
    // 0x1B and 0x02, so cuts fall inside escapes and between frames.
    Bytes conversation = simtest::connectRequest(0x81);
    for (const Bytes& part : {Bytes{0x0E}, simtest::writeRequest(0x82, 0x99000, {0x03, 0x1B, 0x02}),
                              simtest::readRequest(0x83, 0x99000, 3)})
        conversation.insert(conversation.end(), part.begin(), part.end());

    SimulatedUnit whole;
    const Bytes expected = talk(whole, conversation);
    // Guards against an empty reference, which would make every comparison below pass trivially.
    ASSERT_FALSE(expected.empty());
    // Every split point from 1 to size-1 is tried, each on a new unit, and the two halves' answers
    // must join to the unsplit result.
    for (std::size_t cut = 1; cut < conversation.size(); ++cut) {
        SimulatedUnit unit;
        Bytes got = talk(unit, Bytes(conversation.begin(), conversation.begin() + static_cast<std::ptrdiff_t>(cut)));
        const Bytes rest = talk(unit, Bytes(conversation.begin() + static_cast<std::ptrdiff_t>(cut), conversation.end()));
        got.insert(got.end(), rest.begin(), rest.end());
        EXPECT_EQ(got, expected) << "cut at " << cut;
    }
}

TEST(SimulatedUnit, AFloodWithoutEtxIsRejectedWithoutBeingKept) {
    // Only the first byte starts a frame; the remaining 299999 bytes contain no end byte.
    Bytes flood(300000, 0x41);
    flood.front() = 0x02;
    // Whole, and in pieces whose cuts fall on either side of the longest
    // request the unit keeps.
    for (const std::size_t piece : {flood.size(), std::size_t{4099}}) {
        SimulatedUnit unit;
        for (std::size_t at = 0; at < flood.size(); at += piece) {
            const auto end = flood.begin() + static_cast<std::ptrdiff_t>(std::min(at + piece, flood.size()));
            EXPECT_EQ(talk(unit, Bytes(flood.begin() + static_cast<std::ptrdiff_t>(at), end)), Bytes{});
        }
        // The byte after the frame start is taken as the htag, which is 0x41 here, so the
        // rejection carries 0x41.
        EXPECT_EQ(talk(unit, {0x03}), rejection(0x41)) << "in pieces of " << piece;
        // After the flood, a normal connect is still answered.
        EXPECT_EQ(talk(unit, simtest::connectRequest(0x88)), ack(0x88));
    }
}

TEST(SimulatedUnit, ForgetsAnUnfinishedFrameWhenTold) {
    SimulatedUnit unit;
    const Bytes request = simtest::connectRequest(0x89);
    // Ten bytes of a connect are too few to finish a frame, so nothing is answered yet.
    EXPECT_EQ(talk(unit, Bytes(request.begin(), request.begin() + 10)), Bytes{});
    EXPECT_TRUE(unit.midRequest());
    unit.forgetUnfinished();
    EXPECT_FALSE(unit.midRequest());
    EXPECT_EQ(talk(unit, {0x0E}), Bytes{0x06});   // a handshake, not frame data
    EXPECT_EQ(talk(unit, request), ack(0x89));
}

TEST(SimulatedUnit, GarbageNeverBreaksIt) {
    // Random bytes with the framing bytes made common, in random pieces.
    std::mt19937 random(820);
    const std::uint8_t common[] = {0x02, 0x03, 0x1B, 0x0E, 0x43, 0xFC, 0xE4};
    SimulatedUnit unit;
    for (int piece = 0; piece < 2000; ++piece) {
        // Pieces run from 0 to 63 bytes, and about one byte in four is drawn from the framing and
        // reset bytes so frames keep starting and escapes keep appearing.
        Bytes bytes(random() % 64);
        for (auto& b : bytes)
            b = random() % 4 == 0 ? common[random() % std::size(common)] : static_cast<std::uint8_t>(random());
        // The unit may stay silent, but any answer it gives must contain bytes.
        for (const Answer& a : unit.receive(bytes)) EXPECT_FALSE(a.bytes.empty());
    }
    // forgetUnfinished clears whatever frame the garbage left open, so the following connect
    // starts clean.
    unit.forgetUnfinished();
    EXPECT_EQ(talk(unit, simtest::connectRequest(0x8B)), ack(0x8B));
}

TEST(SimulatedUnit, NewUnitHoldsAConfigurationThatChecksOut) {
    SimulatedUnit unit;
    const Bytes model = readBack(unit, 0x99000, 20);
    const Bytes config = readBack(unit, 0x98000, 2048);
    // Record layout as checked here: nine name bytes, six zero bytes, a 16-bit sum of the config
    // block, and three erased bytes.
    ASSERT_EQ(model.size(), 20u);
    EXPECT_EQ(std::string(model.begin(), model.begin() + 9), "NV820Dizi");
    EXPECT_EQ(Bytes(model.begin() + 9, model.begin() + 15), Bytes(6, 0));
    // Shift binds tighter than |, so byte 15 is the low byte: 0x34 then 0x12 gives 0x1234.
    EXPECT_EQ(model[15] | model[16] << 8, sumOf(config));
    EXPECT_EQ(Bytes(model.begin() + 17, model.end()), (Bytes{0xFF, 0xFF, 0xFF}));
    EXPECT_EQ(config[100], 1);
    EXPECT_EQ(readBack(unit, 0xEFE00, 2), (Bytes{0x01, 0x05}));

    // What the tool would write from its own start-up image.
    UnitImage image;
    // The reference image is built by the same code the tool uses, so the unit and the tool cannot
    // drift apart unnoticed.
    image.buildStartupImage();
    image.prepareConfigForWrite();
    EXPECT_EQ(config, Bytes(image.configImage.begin(), image.configImage.end()));
    EXPECT_EQ(readBack(unit, 0x90000, 2048), Bytes(image.databaseImage.begin(), image.databaseImage.end()));
}

TEST(SimulatedUnit, BlankUnitHoldsOnlyItsFirmwareVersion) {
    SimulatedUnit unit(factoryMemory(true));
    EXPECT_TRUE(isBlank(readBack(unit, 0x99000, 20)));
    EXPECT_TRUE(isBlank(readBack(unit, 0x98000, 2048)));
    EXPECT_TRUE(isBlank(readBack(unit, 0x90000, 2048)));
    EXPECT_EQ(readBack(unit, 0xEFE00, 2), (Bytes{0x01, 0x05}));
}

} // namespace
} // namespace nv::sim
