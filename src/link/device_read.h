#pragma once
// One read request to the unit and the checks that its answer arrived whole,
// shared by identification, the read-back of Write and Read.

#include "link/frame_layer.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace nv {

using ResponseBuffer = std::array<std::uint8_t, kFrameBufferSize>;

enum class ReadOutcome {
    Ok,          // out holds the requested bytes
    LinkFailed,  // time-out or closed port; the frame layer has said so where it says anything
    Damaged,     // an answer came, but not the whole of it: bytes lost, added or altered
};

// Whether an unstuffed response of length bytes carries a whole payload of
// payloadSize bytes. The unit sends a 14-byte header, the payload and the
// 16-bit sum of everything before it; a response without the sum is taken as
// it stands, but one of any other length, or whose sum does not match, has
// lost or gained bytes on the way and is refused.
bool responseIsWhole(const std::uint8_t* response, std::size_t length, std::size_t payloadSize);

// Sends a read request for out.size() bytes at address, collects and unstuffs
// the response into buffer and copies the payload into out only when it is
// whole. out is untouched on any failure.
ReadOutcome readFromUnit(FrameLayer& frames, std::uint32_t address, std::span<std::uint8_t> out,
                         ResponseBuffer& buffer);

} // namespace nv
