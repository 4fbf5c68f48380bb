#pragma once
// The unit's side of the framed protocol: taking requests apart and putting
// answers together. It is written apart from the tool's frame layer on
// purpose: a mistake made the same way on both sides would otherwise pass
// every round trip unnoticed.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace nv::sim {

using Bytes = std::vector<std::uint8_t>;

inline constexpr std::uint8_t kStx = 0x02;
inline constexpr std::uint8_t kEtx = 0x03;
inline constexpr std::uint8_t kEscape = 0x1B;
inline constexpr std::uint8_t kAck = 0x06;
inline constexpr std::uint8_t kNak = 0x15;
inline constexpr std::uint8_t kHandshake = 0x0E;

inline constexpr std::uint8_t kConnect = 0x18;
inline constexpr std::uint8_t kErase = 0x10;
inline constexpr std::uint8_t kWrite = 0x11;
inline constexpr std::uint8_t kRead = 0x12;

inline constexpr std::string_view kIdentifier = "Corvantide";
inline constexpr std::string_view kResetText = "CVTXREST=\r";

// STX, Htag, Length(2), command, complement, identifier(10), address(3),
// address complement(3), data length(2); the data and a 16-bit sum follow.
inline constexpr std::size_t kRequestHeaderSize = 24;
inline constexpr std::size_t kChecksumSize = 2;
// STX, Htag, Length(2), 0x12, 0xED, address(3), complement(3), N(2).
inline constexpr std::size_t kResponseHeaderSize = 14;

// Escapes every ETX and escape byte: 0x03 -> 1B FC, 0x1B -> 1B E4.
Bytes stuff(std::span<const std::uint8_t> bytes);
// The reverse; nothing when an escape is not followed by FC or E4 (the only
// two the line may carry), or ends the run.
std::optional<Bytes> unstuff(std::span<const std::uint8_t> bytes);

std::uint16_t sum16(std::span<const std::uint8_t> bytes);

struct Request {
    std::uint8_t htag = 0;
    std::uint8_t command = 0;
    std::uint32_t address = 0;
    std::uint16_t dataLength = 0;   // N: bytes carried (write) or asked for (read)
    Bytes data;                     // empty for every command but a write
};

enum class FrameFault {
    None,
    BadStuffing,
    TooShort,
    NoStx,
    BadLength,
    BadChecksum,
    BadCommandComplement,
    BadAddressComplement,
    BadIdentifier,
};

struct ParsedRequest {
    FrameFault fault = FrameFault::None;
    // The Htag of the frame as far as it could be told (0 when the frame is
    // too short to carry one); a rejection echoes it.
    std::uint8_t htag = 0;
    Request request;
};

// A request as it arrived on the line, between its STX and its ETX (the STX
// included, the ETX not).
ParsedRequest parseRequest(std::span<const std::uint8_t> stuffedFrame);

// 02 06 <Htag> 03 and 02 15 <Htag> 03.
Bytes ackFrame(std::uint8_t htag);
Bytes rejectFrame(std::uint8_t htag);

// The answer to a read: the 14-byte header, the payload and a 16-bit sum of
// everything before it, stuffed and closed by ETX.
Bytes readResponseFrame(std::uint8_t htag, std::uint32_t address, std::span<const std::uint8_t> payload);

} // namespace nv::sim
