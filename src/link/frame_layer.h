#pragma once
// The framed request protocol spoken with the unit: building, summing,
// stuffing and sending requests; reading and judging acknowledgements;
// collecting responses. One FrameLayer lives for the whole process; its link
// state (HtagCounter, LinkError, FastPoll) is what every device operation
// shares.

#include "common/ui_hooks.h"
#include "config/unit_image.h"
#include "link/byte_link.h"

#include <array>
#include <cstddef>
#include <cstdint>

namespace nv {

inline constexpr std::size_t kFrameBufferSize = 10000;
inline constexpr std::size_t kResponseHeaderSize = 14;   // payload starts here
inline constexpr std::size_t kS29ImageSize = 65536;
inline constexpr std::uint32_t kS29ImageAddress = 0xE0000;

namespace cmd {
inline constexpr std::uint8_t kConnect = 0x18;
inline constexpr std::uint8_t kErase = 0x10;
inline constexpr std::uint8_t kWrite = 0x11;
inline constexpr std::uint8_t kRead = 0x12;
} // namespace cmd

// Where the data bytes of a write request come from.
enum class Region { Config, Database, Model };

using S29Image = std::array<Byte, kS29ImageSize>;

class FrameLayer {
public:
    FrameLayer(ByteLink& port, UnitImage& image, UiHooks& hooks);

    // Process-wide link state.
    std::uint8_t HtagCounter = 0x80;
    bool LinkError = false;
    bool FastPoll = false;

    // While the program is in S29 Mode every write takes its data from this
    // image, whatever region is named. Null (the default) means Normal Mode.
    void setS29Source(const S29Image* image) { m_s29 = image; }
    const S29Image* s29Source() const { return m_s29; }

    // Builds, stuffs and sends one request; for every command but a read it
    // then awaits and judges the 4-byte acknowledgement (LinkError on failure).
    // A write whose address and length fall outside the region named (or the
    // S29 image) is a caller's mistake: LinkError is set and nothing is sent.
    bool SendFrame(std::uint32_t address, std::uint16_t dataLength, std::uint8_t command,
                   std::uint8_t complement, Region region);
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
    bool regionData(std::uint32_t address, std::size_t length, Region region,
                    const std::uint8_t*& data) const;
    bool waitForByte(int pollIntervalMs, std::uint8_t& byte);
    void failTransfer(bool quiet);

    ByteLink& m_port;
    UnitImage& m_image;
    UiHooks& m_hooks;
    const S29Image* m_s29 = nullptr;
    std::array<std::uint8_t, kFrameBufferSize> m_frame{};
};

} // namespace nv
