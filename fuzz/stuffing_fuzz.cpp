// libFuzzer target: byte stuffing, the tool's in-place pair and the
// simulated unit's own (written apart on purpose), checked against each
// other and against the rule itself.
//
// The first input byte chooses how much room the stuffing buffer has beyond
// the bytes it holds; the rest are the bytes.

#include "fuzz_check.h"
#include "link/frame_layer.h"
#include "sim/unit_frames.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

namespace {

using fuzz::require;
using Bytes = std::vector<std::uint8_t>;

constexpr std::uint8_t kEtx = 0x03;
constexpr std::uint8_t kEscape = 0x1B;

// The unstuffing rule as written: an escape and the byte after it become the
// complement of that byte, whatever it is; an escape at the very end stands
// for nothing; every other byte is itself.
Bytes unstuffedByTheRule(const Bytes& in) {
    Bytes out;
    for (std::size_t i = 0; i < in.size(); ++i) {
        if (in[i] != kEscape) {
            out.push_back(in[i]);
        } else if (i + 1 < in.size()) {
            out.push_back(static_cast<std::uint8_t>(~in[++i]));
        }
    }
    return out;
}

// A buffer of exactly the size asked for, so that a write past it is caught.
struct ExactBuffer {
    explicit ExactBuffer(std::size_t size) : bytes(std::make_unique<std::uint8_t[]>(size)), size(size) {}
    std::unique_ptr<std::uint8_t[]> bytes;
    std::size_t size;
};

void checkStuffing(const Bytes& payload, std::size_t slack) {
    const auto escapes =
        static_cast<std::size_t>(std::count_if(payload.begin(), payload.end(),
                                               [](std::uint8_t b) { return b == kEtx || b == kEscape; }));
    const std::size_t capacity = payload.size() + slack;
    ExactBuffer buffer(std::max<std::size_t>(capacity, 1));
    std::copy(payload.begin(), payload.end(), buffer.bytes.get());

    const std::size_t grown = nv::FrameLayer::StuffBytes(buffer.bytes.get(), payload.size(), capacity);
    if (payload.size() + escapes > capacity) {
        require(grown == 0, "stuffing without room reports no length");
        require(std::equal(payload.begin(), payload.end(), buffer.bytes.get()),
                "stuffing without room leaves the bytes as they were");
        return;
    }
    require(grown == payload.size() + escapes, "stuffing grows by one byte per ETX or escape");
    const Bytes stuffed(buffer.bytes.get(), buffer.bytes.get() + grown);
    require(std::find(stuffed.begin(), stuffed.end(), kEtx) == stuffed.end(), "no ETX inside a stuffed run");
    require(stuffed == nv::sim::stuff(payload), "the tool and the unit stuff alike");

    const std::size_t back = nv::FrameLayer::UnstuffBytes(buffer.bytes.get(), grown);
    require(Bytes(buffer.bytes.get(), buffer.bytes.get() + back) == payload, "unstuffing undoes stuffing");
    require(nv::sim::unstuff(stuffed) == payload, "the unit unstuffs what the tool stuffed");
}

void checkUnstuffingAnyRun(const Bytes& run) {
    ExactBuffer buffer(std::max<std::size_t>(run.size(), 1));
    std::copy(run.begin(), run.end(), buffer.bytes.get());
    const std::size_t length = nv::FrameLayer::UnstuffBytes(buffer.bytes.get(), run.size());
    require(length <= run.size(), "unstuffing never grows a run");
    const Bytes tool(buffer.bytes.get(), buffer.bytes.get() + length);
    require(tool == unstuffedByTheRule(run), "the tool unstuffs by the rule");
    // The unit refuses escapes the line never carries; what it accepts, it
    // reads the same way.
    if (const auto unit = nv::sim::unstuff(run)) require(*unit == tool, "the unit unstuffs alike where it accepts");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1) return 0;
    const Bytes payload(data + 1, data + size);
    checkStuffing(payload, data[0] % 32u);
    checkUnstuffingAnyRun(payload);
    return 0;
}
