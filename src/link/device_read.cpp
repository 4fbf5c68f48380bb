#include "link/device_read.h"

#include "config/unit_image.h"

#include <algorithm>
#include <span>

namespace nv {

namespace {
constexpr std::size_t kSumSize = 2;
} // namespace

bool responseIsWhole(const std::uint8_t* response, std::size_t length, std::size_t payloadSize) {
    const std::size_t bare = kResponseHeaderSize + payloadSize;
    if (length == bare) return true;
    if (length != bare + kSumSize) return false;
    const auto carried = static_cast<std::uint16_t>(response[bare] | (response[bare + 1] << 8));
    return byteSum(std::span<const Byte>(response, bare)) == carried;
}

ReadOutcome readFromUnit(FrameLayer& frames, std::uint32_t address, std::span<std::uint8_t> out,
                         ResponseBuffer& buffer) {
    frames.SendRequest(cmd::kRead, address, static_cast<std::uint16_t>(out.size()));
    std::size_t length = 0;
    const bool collected = frames.ReadResponse(buffer.data(), buffer.size(), length);
    // A closed port fails the collection without raising LinkError.
    if (frames.LinkError || !collected) return ReadOutcome::LinkFailed;
    length = FrameLayer::UnstuffBytes(buffer.data(), length);
    if (!responseIsWhole(buffer.data(), length, out.size())) return ReadOutcome::Damaged;
    std::copy_n(buffer.begin() + kResponseHeaderSize, out.size(), out.begin());
    return ReadOutcome::Ok;
}

} // namespace nv
