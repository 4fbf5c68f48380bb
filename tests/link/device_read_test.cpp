// When a read response counts as whole.

#include "link/device_read.h"

#include <gtest/gtest.h>

#include <vector>

namespace nv::test {
namespace {

// A response to a read of payload bytes: 14-byte header, payload, and the
// 16-bit sum of all before it when withSum.
std::vector<std::uint8_t> response(std::size_t payload, bool withSum) {
    std::vector<std::uint8_t> r(kResponseHeaderSize + payload);
    for (std::size_t i = 0; i < r.size(); ++i) r[i] = static_cast<std::uint8_t>(i * 37 + 11);
    if (withSum) {
        std::uint16_t sum = 0;
        for (auto b : r) sum = static_cast<std::uint16_t>(sum + b);
        r.push_back(static_cast<std::uint8_t>(sum & 0xFF));
        r.push_back(static_cast<std::uint8_t>(sum >> 8));
    }
    return r;
}

TEST(ResponseIsWhole, AcceptsOnlyTheFullPayloadWithAMatchingSumOrNone) {
    struct Case { const char* name; std::vector<std::uint8_t> bytes; std::size_t payload; bool whole; };
    const auto summed = response(20, true);
    const auto flipped = [&](std::size_t at) {
        auto r = summed;
        r.at(at) = static_cast<std::uint8_t>(r.at(at) ^ 0x80);
        return r;
    };
    auto lostByte = summed;
    lostByte.erase(lostByte.begin() + 16);
    auto extraByte = std::vector<std::uint8_t>{0x55};
    extraByte.insert(extraByte.end(), summed.begin(), summed.end());
    const auto badSum = flipped(summed.size() - 1);
    const auto alteredPayload = flipped(20);
    const Case cases[] = {
        {"header, payload and sum", summed, 20, true},
        {"header and payload only", response(20, false), 20, true},
        {"2048-byte block", response(2048, true), 2048, true},
        {"sum does not match", badSum, 20, false},
        {"payload byte altered", alteredPayload, 20, false},
        {"one byte lost", lostByte, 20, false},
        {"one byte added", extraByte, 20, false},
        {"shorter than header and payload", response(19, false), 20, false},
        {"header only", response(0, false), 2, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(responseIsWhole(c.bytes.data(), c.bytes.size(), c.payload), c.whole) << c.name;
}

} // namespace
} // namespace nv::test
