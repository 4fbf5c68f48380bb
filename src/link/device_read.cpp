#include "link/device_read.h"

#include <algorithm>
#include <numeric>

namespace nv {

namespace {
constexpr std::size_t kSumSize = 2;
} // namespace

bool responseIsWhole(const std::uint8_t* response, std::size_t length, std::size_t payloadSize) {
    const std::size_t bare = kResponseHeaderSize + payloadSize;
    if (length == bare) return true;
    if (length != bare + kSumSize) return false;
    const auto carried = static_cast<std::uint16_t>(response[bare] | (response[bare + 1] << 8));
    // Summed by the standard algorithm, whose loop the fuzz build leaves
    // untraced: a read answer is up to 64 KiB.
    return static_cast<std::uint16_t>(std::accumulate(response, response + bare, std::uint32_t{0})) == carried;
}

ReadOutcome readFromUnit(FrameLayer& frames, std::uint32_t address, std::span<std::uint8_t> out,
                         ResponseBuffer& buffer) {
    frames.SendRequest(cmd::kRead, address, static_cast<std::uint16_t>(out.size()));
    std::size_t length = 0;
    const bool collected = frames.ReadResponse(buffer.data(), buffer.size(), length);
    // A closed port fails the collection without raising the link error.
    if (frames.linkError() || !collected) return ReadOutcome::LinkFailed;
    length = FrameLayer::UnstuffBytes(buffer.data(), length);
    if (!responseIsWhole(buffer.data(), length, out.size())) return ReadOutcome::Damaged;
    std::copy_n(buffer.begin() + kResponseHeaderSize, out.size(), out.begin());
    return ReadOutcome::Ok;
}

} // namespace nv
