/*
 * Checks the Faults settings that make SimulatedUnit misbehave on purpose. Each case fills in a
 * Faults value and passes it with the starting memory to the constructor, then runs a fixed
 * conversation through converse, which returns one answer, possibly empty, per request. Silence
 * and rejection can be chosen by request number or command. Line faults alter answer bytes, timing
 * faults surface as delay fields on Answer, and content faults shape the model record and config
 * block already present when the unit is built. unit.faults() allows settings to change between
 * requests.
 */
#include "sim/simulated_unit.h"
#include "sim/wire.h"

#include "config/unit_image.h"

#include <gtest/gtest.h>

#include <functional>

namespace nv::sim {
namespace {

using simtest::ack;
using simtest::rejection;

// One answer per request sent, empty where the unit kept silent.
std::vector<Bytes> converse(SimulatedUnit& unit, const std::vector<Bytes>& requests) {
    // Everything one receive call returns is joined, so each request pairs with exactly one entry.
    std::vector<Bytes> answers;
    for (const Bytes& r : requests) {
        Bytes out;
        for (const Answer& a : unit.receive(r)) out.insert(out.end(), a.bytes.begin(), a.bytes.end());
        answers.push_back(out);
    }
    return answers;
}

// Connect, erase, write, read, connect: one of each command.
const std::vector<Bytes>& session() {
    // Built once and reused; the erase at 0x90000 clears 0x99000, so the read returns only what
    // the write put there.
    static const std::vector<Bytes> requests{
        simtest::connectRequest(0x81), simtest::eraseRequest(0x82, 0x90000),
        simtest::writeRequest(0x83, 0x99000, {1, 2, 3}), simtest::readRequest(0x84, 0x99000, 3),
        simtest::connectRequest(0x85)};
    return requests;
}

const Bytes kReadAnswer = readResponseFrame(0x84, 0x99000, Bytes{1, 2, 3});

TEST(UnitFaults, SilenceAndRejectionPickTheirRequests) {
    struct Case {
        const char* what;
        std::function<void(Faults&)> set;
        std::vector<Bytes> expected;
    };
    const Case cases[] = {
        {"healthy", [](Faults&) {}, {ack(0x81), ack(0x82), ack(0x83), kReadAnswer, ack(0x85)}},
        {"silent", [](Faults& f) { f.silent = true; }, {{}, {}, {}, {}, {}}},
        {"silent from the 3rd request", [](Faults& f) { f.silentFromRequest = 3; },
         {ack(0x81), ack(0x82), {}, {}, {}}},
        {"silent to reads", [](Faults& f) { f.silentCommand = 0x12; },
         {ack(0x81), ack(0x82), ack(0x83), {}, ack(0x85)}},
        {"silent to connect", [](Faults& f) { f.silentCommand = 0x18; },
         {{}, ack(0x82), ack(0x83), kReadAnswer, {}}},
        {"2nd request rejected", [](Faults& f) { f.rejectRequest = 2; },
         {ack(0x81), rejection(0x82), ack(0x83), readResponseFrame(0x84, 0x99000, Bytes{1, 2, 3}), ack(0x85)}},
        {"writes rejected", [](Faults& f) { f.rejectCommand = 0x11; },
         {ack(0x81), ack(0x82), rejection(0x83), readResponseFrame(0x84, 0x99000, Bytes{0xFF, 0xFF, 0xFF}),
          ack(0x85)}},
        {"reads rejected", [](Faults& f) { f.rejectCommand = 0x12; },
         {ack(0x81), ack(0x82), ack(0x83), rejection(0x84), ack(0x85)}},
    };
    for (const Case& c : cases) {
        Faults faults;
        c.set(faults);
        SimulatedUnit unit(factoryMemory(false), faults);
        EXPECT_EQ(converse(unit, session()), c.expected) << c.what;
        // Requests are counted even when silenced or rejected.
        EXPECT_EQ(unit.requestCount(), 5u) << c.what;
    }
}

TEST(UnitFaults, HandshakeCanBeAnsweredWithAnotherByte) {
    Faults faults;
    faults.handshakeReply = 0x03;
    SimulatedUnit unit(factoryMemory(false), faults);
    // Only the handshake answer changes; the framed connect is still acknowledged normally.
    EXPECT_EQ(converse(unit, {{0x0E}, simtest::connectRequest(0x81)}), (std::vector<Bytes>{{0x03}, ack(0x81)}));
}

TEST(UnitFaults, SilentUnitIgnoresTheRawExchangesToo) {
    Faults faults;
    faults.silent = true;
    SimulatedUnit unit(factoryMemory(false), faults);
    const Bytes reset{'C', 'V', 'T', 'X', 'R', 'E', 'S', 'T', '=', '\r'};
    // The silent setting covers unframed input as well, so neither the handshake nor the reset
    // text gets an answer.
    EXPECT_EQ(converse(unit, {{0x0E}, reset}), (std::vector<Bytes>{{}, {}}));
}

TEST(UnitFaults, RejectedWriteStoresNothing) {
    Faults faults;
    // The write is the first request, so it is the one rejected.
    faults.rejectRequest = 1;
    SimulatedUnit unit(factoryMemory(true), faults);
    converse(unit, {simtest::writeRequest(0x81, 0x98000, {0})});
    EXPECT_TRUE(isBlank(unit.memory().read(0x98000, 2048)));
}

TEST(UnitFaults, CorruptedReadBackStillLooksLikeAGoodAnswer) {
    Faults faults;
    faults.corruptReads = true;
    faults.corruptOffset = 1;
    SimulatedUnit unit(factoryMemory(true), faults);
    // Memory is blank, so the read answer contains only what this write stored.
    converse(unit, {simtest::writeRequest(0x81, 0x98000, {0x10, 0x20, 0x30})});
    // The memory holds what was written; the answer lies about one byte but
    // is otherwise well formed, so only a comparison finds it.
    EXPECT_EQ(Bytes(unit.memory().read(0x98000, 3).begin(), unit.memory().read(0x98000, 3).end()),
              (Bytes{0x10, 0x20, 0x30}));
    const auto answer = simtest::parseReadAnswer(converse(unit, {simtest::readRequest(0x82, 0x98000, 3)})[0]);
    ASSERT_TRUE(answer.has_value());
    // Only the byte at offset 1 changes, and 0xDF is the bitwise complement of 0x20.
    EXPECT_EQ(answer->payload, (Bytes{0x10, 0xDF, 0x30}));
    // An offset past the end wraps onto the payload, so short reads are hit too.
    unit.faults().corruptOffset = 4;
    const auto wrapped = simtest::parseReadAnswer(converse(unit, {simtest::readRequest(0x83, 0x98000, 3)})[0]);
    ASSERT_TRUE(wrapped.has_value());
    EXPECT_EQ(wrapped->payload, (Bytes{0x10, 0xDF, 0x30}));
}

TEST(UnitFaults, LineFaultsChangeTheAnswersBytes) {
    struct Case {
        const char* what;
        std::function<void(Faults&)> set;
        Bytes expected;
    };
    // The plain acknowledgement is 02 06 81 03, and loseByteAt counts from 0: 1 drops the 0x06, 3
    // drops the final 0x03, and 4 falls past the end so nothing is lost.
    const Case cases[] = {
        {"lost 2nd byte", [](Faults& f) { f.loseByteAt = 1; }, {0x02, 0x81, 0x03}},
        {"lost last byte", [](Faults& f) { f.loseByteAt = 3; }, {0x02, 0x06, 0x81}},
        {"lost byte past the end", [](Faults& f) { f.loseByteAt = 4; }, {0x02, 0x06, 0x81, 0x03}},
        {"noise before", [](Faults& f) { f.extraBytes = 2; }, {0x55, 0x55, 0x02, 0x06, 0x81, 0x03}},
        {"noise after",
         [](Faults& f) {
             f.extraBytes = 1;
             f.extraByteValue = 0x03;
             f.extraBytesAfter = true;
         },
         {0x02, 0x06, 0x81, 0x03, 0x03}},
    };
    for (const Case& c : cases) {
        Faults faults;
        c.set(faults);
        SimulatedUnit unit(factoryMemory(false), faults);
        EXPECT_EQ(converse(unit, {simtest::connectRequest(0x81)})[0], c.expected) << c.what;
        // The handshake is no request: it is answered plainly.
        EXPECT_EQ(converse(unit, {{0x0E}})[0], Bytes{0x06}) << c.what;
    }
}

TEST(UnitFaults, SlowAnswersAskForTheirDelays) {
    Faults faults;
    faults.answerDelayMs = 700;
    faults.byteDelayMs = 3;
    SimulatedUnit unit(factoryMemory(false), faults);
    for (const Bytes& request : {Bytes{0x0E}, simtest::connectRequest(0x81)}) {
        const std::vector<Answer> answers = unit.receive(request);
        ASSERT_EQ(answers.size(), 1u);
        // The delays are reported on the Answer for the caller to apply; receive itself does not
        // wait.
        EXPECT_EQ(answers[0].delayMs, 700u);
        EXPECT_EQ(answers[0].byteDelayMs, 3u);
        // requestSize is the number of bytes that prompted the answer: 1 for the handshake, the
        // full frame for the connect.
        EXPECT_EQ(answers[0].requestSize, request.size());
    }
}

TEST(UnitFaults, VanishesAfterAnsweringItsLastRequest) {
    Faults faults;
    faults.vanishAfterRequests = 2;
    SimulatedUnit unit(factoryMemory(false), faults);
    const std::vector<Bytes> answers = converse(unit, session());
    // Requests one and two are answered, and from the third on the unit is gone.
    EXPECT_EQ(answers, (std::vector<Bytes>{ack(0x81), ack(0x82), {}, {}, {}}));
    EXPECT_TRUE(unit.vanished());
    // A vanished unit ignores even the handshake.
    EXPECT_EQ(converse(unit, {{0x0E}})[0], Bytes{});
}

struct ModelView {
    std::string name;        // up to the first zero byte
    bool sumChecksOut;
    std::uint8_t diziModel;
};

// The name stops at the first zero or after 15 bytes, and the stored sum is read with byte 15 as
// the low byte, as in the new-unit test.
ModelView viewOf(const UnitMemory& memory) {
    const auto model = memory.read(kModelRecordAddress, kModelRecordSize);
    const auto config = memory.read(kConfigAddress, kBlockSize);
    std::string name;
    for (std::size_t i = 0; i < 15 && model[i] != 0; ++i) name.push_back(static_cast<char>(model[i]));
    return {name, byteSum(config) == (model[15] | model[16] << 8), config[cfg::kDiziModel]};
}

TEST(UnitFaults, ContentFaultsShapeTheProgrammedUnit) {
    struct Case {
        const char* what;
        std::function<void(Faults&)> set;
        std::string name;
        bool sumChecksOut;
        std::uint8_t diziModel;
    };
    const Case cases[] = {
        {"healthy", [](Faults&) {}, "NV820Dizi", true, 1},
        {"wrong model", [](Faults& f) { f.modelName = "NV820"; }, "NV820", true, 1},
        {"old model", [](Faults& f) { f.oldModel = true; }, "NV800", true, 1},
        {"bad sum", [](Faults& f) { f.badConfigSum = true; }, "NV820Dizi", false, 1},
        {"diziModel 0", [](Faults& f) { f.diziModelZero = true; }, "NV820Dizi", true, 0},
        {"name longer than the field", [](Faults& f) { f.modelName = "NV820Dizi-and-then-some"; },
         "NV820Dizi-and-t", true, 1},
    };
    for (const Case& c : cases) {
        Faults faults;
        c.set(faults);
        // Content faults take effect at construction: memory is inspected before any request is
        // sent.
        SimulatedUnit unit(factoryMemory(false), faults);
        const ModelView view = viewOf(unit.memory());
        EXPECT_EQ(view.name, c.name) << c.what;
        EXPECT_EQ(view.sumChecksOut, c.sumChecksOut) << c.what;
        EXPECT_EQ(view.diziModel, c.diziModel) << c.what;
        // Bytes 17..19 of the record are never touched.
        EXPECT_TRUE(isBlank(unit.memory().read(kModelRecordAddress + 17, 3))) << c.what;
    }
}

} // namespace
} // namespace nv::sim
