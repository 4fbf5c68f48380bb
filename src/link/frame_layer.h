#pragma once
// The framed request protocol spoken with the unit: building, summing,
// stuffing and sending requests; reading and judging acknowledgements;
// collecting responses. One FrameLayer lives for the whole process; its link
// state (HtagCounter, LinkError, FastPoll) is what every device operation
// shares.

#include "common/ui_hooks.h"
#include "link/byte_link.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace nv {

inline constexpr std::size_t kFrameBufferSize = 10000;
inline constexpr std::size_t kResponseHeaderSize = 14;   // payload starts here

// The frame layer's own texts; every device operation ends on kReady.
namespace msg {
inline constexpr const char* kReady = " Ready";
inline constexpr const char* kTransmitError = "Transmit Error!";
} // namespace msg

namespace cmd {
inline constexpr std::uint8_t kConnect = 0x18;
inline constexpr std::uint8_t kErase = 0x10;
inline constexpr std::uint8_t kWrite = 0x11;
inline constexpr std::uint8_t kRead = 0x12;
} // namespace cmd

// Every request carries its command's bitwise complement.
constexpr std::uint8_t complementOf(std::uint8_t command) { return static_cast<std::uint8_t>(~command); }

class FrameLayer {
public:
    FrameLayer(ByteLink& port, UiHooks& hooks);

    // Process-wide link state.
    std::uint8_t HtagCounter = 0x80;
    bool LinkError = false;
    bool FastPoll = false;

    // A request without data: connect, erase, or a read of `length` bytes.
    bool SendRequest(std::uint8_t command, std::uint32_t address, std::uint16_t length = 0);
    // A write of the caller's bytes, as they are at the call.
    bool SendWrite(std::uint32_t address, std::span<const std::uint8_t> data);

    // Builds, stuffs and sends one request; for every command but a read it
    // then awaits and judges the 4-byte acknowledgement (LinkError on failure).
    // A write carries `data`, which must be dataLength bytes; other commands
    // carry none. Data of another length, or more than a frame holds, is a
    // caller's mistake: LinkError is set and nothing is sent.
    bool SendFrame(std::uint32_t address, std::uint16_t dataLength, std::uint8_t command,
                   std::uint8_t complement, std::span<const std::uint8_t> data = {});
    // Reads exactly count bytes, each with the per-byte time-out.
    bool ReadReply(std::uint8_t* buffer, std::size_t count);
    // Collects one response without its ETX into buffer (at most capacity
    // bytes; a longer run of bytes, or a flood of early ETX bytes, ends like a
    // time-out: a link error, never an overrun or an endless wait).
    bool ReadResponse(std::uint8_t* buffer, std::size_t capacity, std::size_t& length);
    // Writes bytes as they stand when the port is open; advances the progress.
    bool WriteRaw(const std::uint8_t* bytes, std::size_t count);

    // In place. StuffBytes needs room for the grown frame: it returns 0 and
    // leaves the buffer unchanged when capacity is too small.
    static std::size_t StuffBytes(std::uint8_t* buffer, std::size_t length, std::size_t capacity);
    static std::size_t UnstuffBytes(std::uint8_t* buffer, std::size_t length);

    // The request buffer; its start holds the last acknowledgement.
    const std::uint8_t* frameBuffer() const { return m_frame.data(); }

    ByteLink& port() { return m_port; }
    UiHooks& hooks() { return m_hooks; }

private:
    bool waitForByte(int pollIntervalMs, std::uint8_t& byte);
    void failTransfer(bool quiet);

    ByteLink& m_port;
    UiHooks& m_hooks;
    std::array<std::uint8_t, kFrameBufferSize> m_frame{};
};

} // namespace nv
