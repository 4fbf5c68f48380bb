// Requests to the unit and its answers. See frame_layer.h for the contract;
// the comments here say why things are done the way they are.

#include "link/frame_layer.h"

#include "link/byte_wait.h"

#include <algorithm>
#include <cstring>
#include <limits>

namespace nv {
namespace {

constexpr std::uint8_t kStx = 0x02;
constexpr std::uint8_t kEtx = 0x03;
constexpr std::uint8_t kEscape = 0x1B;
constexpr std::uint8_t kAccepted = 0x06;
constexpr char kIdentifier[] = "Corvantide";   // ten bytes on the wire, no terminator
constexpr std::size_t kIdentifierSize = sizeof(kIdentifier) - 1;

constexpr std::size_t kHeaderSize = 24;        // STX .. data length
constexpr std::size_t kChecksumSize = 2;
constexpr std::size_t kAckSize = 4;
// Bytes a response must hold before an ETX can close it: a 0x03 earlier than
// that is noise from the line and is dropped.
constexpr std::size_t kResponseMinimum = 15;

constexpr int kPollMs = 50;
constexpr int kFastPollMs = 3;
constexpr int kEmptyPolls = 101;               // the 101st empty poll times out


void putLe16(std::uint8_t* at, std::uint32_t value) {
    at[0] = static_cast<std::uint8_t>(value & 0xFF);
    at[1] = static_cast<std::uint8_t>((value >> 8) & 0xFF);
}

void putLe24(std::uint8_t* at, std::uint32_t value) {
    putLe16(at, value);
    at[2] = static_cast<std::uint8_t>((value >> 16) & 0xFF);
}

bool needsEscape(std::uint8_t byte) { return byte == kEtx || byte == kEscape; }

std::uint8_t nextHtag(std::uint8_t current) {
    const auto next = static_cast<std::uint8_t>(current + 1);
    // 0xFF is never sent, and values below 0x80 only arise if someone set the
    // counter by hand; both restart the cycle.
    return next == 0xFF || next < 0x80 ? std::uint8_t{0x80} : next;
}

} // namespace

FrameLayer::FrameLayer(ByteLink& port, UiHooks& hooks) : m_port(port), m_hooks(hooks) {}

bool FrameLayer::SendRequest(std::uint8_t command, std::uint32_t address, std::uint16_t length) {
    return SendFrame(address, length, command, complementOf(command));
}

bool FrameLayer::SendWrite(std::uint32_t address, std::span<const std::uint8_t> data) {
    // A frame never holds 64 KiB; a longer span is refused below, not cut.
    const auto length = static_cast<std::uint16_t>(std::min<std::size_t>(data.size(), 0xFFFF));
    return SendFrame(address, length, cmd::kWrite, complementOf(cmd::kWrite), data);
}

bool FrameLayer::SendFrame(std::uint32_t address, std::uint16_t dataLength, std::uint8_t command,
                           std::uint8_t complement, std::span<const std::uint8_t> data) {
    const bool carriesData = dataLength != 0 && command != cmd::kRead;
    // Both are a caller's mistake; neither may reach the line or overrun the
    // frame buffer.
    if (carriesData && (data.size() != dataLength || kHeaderSize + dataLength + kChecksumSize >= m_frame.size())) {
        m_linkError = true;
        return false;
    }

    m_htagCounter = nextHtag(m_htagCounter);

    std::uint8_t* frame = m_frame.data();
    frame[0] = kStx;
    frame[1] = m_htagCounter;
    putLe16(frame + 2, static_cast<std::uint32_t>(dataLength) + 10);
    frame[4] = command;
    frame[5] = complement;
    std::memcpy(frame + 6, kIdentifier, kIdentifierSize);
    putLe24(frame + 16, address);
    putLe24(frame + 19, ~address);
    putLe16(frame + 22, dataLength);
    std::size_t length = kHeaderSize;
    if (carriesData) {
        std::memcpy(frame + length, data.data(), dataLength);
        length += dataLength;
    }
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < length; ++i) sum += frame[i];
    putLe16(frame + length, sum & 0xFFFF);
    length += kChecksumSize;

    // One byte stays free for the ETX.
    length = StuffBytes(frame, length, m_frame.size() - 1);
    if (length == 0) {
        m_linkError = true;
        return false;
    }
    frame[length++] = kEtx;

    const bool written = WriteRaw(frame, length);
    if (command == cmd::kRead) return written;

    // The acknowledgement lands at the start of the frame buffer.
    if (!ReadReply(frame, kAckSize) || frame[1] != kAccepted) {
        m_linkError = true;
        return false;
    }
    return true;
}

bool FrameLayer::WriteRaw(const std::uint8_t* bytes, std::size_t count) {
    if (!m_port.IsOpen()) return false;
    if (count > std::numeric_limits<std::uint32_t>::max() ||
        count > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        return false;
    m_port.Write(bytes, static_cast<std::uint32_t>(count));
    m_hooks.advanceProgress(static_cast<int>(count));
    return true;
}

bool FrameLayer::waitForByte(int pollIntervalMs, std::uint8_t& byte) {
    if (!awaitByte(m_port, m_hooks, std::chrono::milliseconds(pollIntervalMs), kEmptyPolls)) return false;
    byte = m_port.ReadByte();
    return true;
}

void FrameLayer::failTransfer(bool quiet) {
    // Set first: should the purge itself fail, the error still stands.
    m_linkError = true;
    m_port.Purge();
    if (!quiet) {
        m_hooks.showMessage(msg::kTransmitError);
        m_hooks.setStatusText(msg::kReady);
        m_hooks.setProgressPosition(0);
    }
}

bool FrameLayer::ReadReply(std::uint8_t* buffer, std::size_t count) {
    if (!m_port.IsOpen()) return false;
    const int interval = m_fastPoll ? kFastPollMs : kPollMs;
    for (std::size_t i = 0; i < count; ++i) {
        if (!waitForByte(interval, buffer[i])) {
            failTransfer(m_fastPoll);
            return false;
        }
    }
    return true;
}

bool FrameLayer::ReadResponse(std::uint8_t* buffer, std::size_t capacity, std::size_t& length) {
    length = 0;
    if (!m_port.IsOpen()) return false;
    // Every byte taken counts against the buffer, dropped ones too, so a line
    // that keeps sending (noise, a stuck unit) ends the read instead of
    // holding it forever.
    std::size_t taken = 0;
    for (;;) {
        std::uint8_t byte = 0;
        if (!waitForByte(kPollMs, byte)) {
            failTransfer(false);
            return false;
        }
        if (byte == kEtx && length >= kResponseMinimum) return true;
        if (++taken > capacity) {
            failTransfer(false);
            return false;
        }
        if (byte == kEtx) continue;
        buffer[length++] = byte;
        m_hooks.advanceProgress(1);
    }
}

std::size_t FrameLayer::StuffBytes(std::uint8_t* buffer, std::size_t length, std::size_t capacity) {
    const auto escapes =
        static_cast<std::size_t>(std::count_if(buffer, buffer + length, needsEscape));
    const std::size_t grown = length + escapes;
    if (grown > capacity) return 0;
    // Filling from the back lets the frame grow in place: the write position
    // never overtakes a byte not yet read.
    std::size_t out = grown;
    for (std::size_t in = length; in-- > 0;) {
        const std::uint8_t byte = buffer[in];
        if (needsEscape(byte)) {
            buffer[--out] = static_cast<std::uint8_t>(~byte);
            buffer[--out] = kEscape;
        } else {
            buffer[--out] = byte;
        }
    }
    return grown;
}

std::size_t FrameLayer::UnstuffBytes(std::uint8_t* buffer, std::size_t length) {
    std::size_t out = 0;
    for (std::size_t in = 0; in < length; ++in) {
        if (buffer[in] == kEscape) {
            // An escape with nothing after it stands for no byte at all.
            if (++in == length) break;
            buffer[out++] = static_cast<std::uint8_t>(~buffer[in]);
        } else {
            buffer[out++] = buffer[in];
        }
    }
    return out;
}

} // namespace nv
