#include "sim/unit_frames.h"

#include <algorithm>

namespace nv::sim {

namespace {

constexpr std::uint8_t kEscapedEtx = 0xFC;
constexpr std::uint8_t kEscapedEscape = 0xE4;

std::uint32_t read24(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
           static_cast<std::uint32_t>(b[at + 2]) << 16;
}

std::uint16_t read16(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | b[at + 1] << 8);
}

void put16(Bytes& out, std::uint32_t value) {
    out.push_back(static_cast<std::uint8_t>(value & 0xFF));
    out.push_back(static_cast<std::uint8_t>((value >> 8) & 0xFF));
}

void put24(Bytes& out, std::uint32_t value) {
    put16(out, value);
    out.push_back(static_cast<std::uint8_t>((value >> 16) & 0xFF));
}

Bytes shortFrame(std::uint8_t code, std::uint8_t htag) { return {kStx, code, htag, kEtx}; }

} // namespace

Bytes stuff(std::span<const std::uint8_t> bytes) {
    // Room for every byte escaped, cut to what was used: a read answer is up
    // to 64 KiB, and a push per byte costs more than the stuffing.
    Bytes out(2 * bytes.size());
    std::size_t used = 0;
    for (std::uint8_t b : bytes) {
        if (b == kEtx || b == kEscape) {
            out[used++] = kEscape;
            out[used++] = static_cast<std::uint8_t>(~b);
        } else {
            out[used++] = b;
        }
    }
    out.resize(used);
    return out;
}

std::optional<Bytes> unstuff(std::span<const std::uint8_t> bytes) {
    Bytes out;
    out.reserve(bytes.size());
    for (std::size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != kEscape) {
            out.push_back(bytes[i]);
            continue;
        }
        if (i + 1 == bytes.size()) return std::nullopt;
        const std::uint8_t next = bytes[++i];
        if (next != kEscapedEtx && next != kEscapedEscape) return std::nullopt;
        out.push_back(static_cast<std::uint8_t>(~next));
    }
    return out;
}

std::uint16_t sum16(std::span<const std::uint8_t> bytes) {
    std::uint16_t sum = 0;
    for (std::uint8_t b : bytes) sum = static_cast<std::uint16_t>(sum + b);
    return sum;
}

ParsedRequest parseRequest(std::span<const std::uint8_t> stuffedFrame) {
    ParsedRequest parsed;
    // The Htag is never stuffed unless it is 0x03 or 0x1B, which the tool
    // never uses; take it from the raw bytes so even a frame that fails to
    // unstuff gets a rejection naming it.
    if (stuffedFrame.size() >= 2) parsed.htag = stuffedFrame[1];

    const std::optional<Bytes> unstuffed = unstuff(stuffedFrame);
    if (!unstuffed) {
        parsed.fault = FrameFault::BadStuffing;
        return parsed;
    }
    const std::span<const std::uint8_t> f(*unstuffed);
    if (f.size() < kRequestHeaderSize + kChecksumSize) {
        parsed.fault = FrameFault::TooShort;
        return parsed;
    }
    parsed.htag = f[1];
    if (f[0] != kStx) {
        parsed.fault = FrameFault::NoStx;
        return parsed;
    }

    Request& r = parsed.request;
    r.htag = f[1];
    r.command = f[4];
    r.address = read24(f, 16);
    r.dataLength = read16(f, 22);

    // A read names the bytes it wants but carries none.
    const std::size_t carried = r.command == kRead ? 0 : r.dataLength;
    if (read16(f, 2) != r.dataLength + 10u || f.size() != kRequestHeaderSize + carried + kChecksumSize) {
        parsed.fault = FrameFault::BadLength;
        return parsed;
    }
    const std::size_t sumAt = kRequestHeaderSize + carried;
    if (read16(f, sumAt) != sum16(f.first(sumAt))) {
        parsed.fault = FrameFault::BadChecksum;
        return parsed;
    }
    if (f[5] != static_cast<std::uint8_t>(~r.command)) {
        parsed.fault = FrameFault::BadCommandComplement;
        return parsed;
    }
    if (read24(f, 19) != (~r.address & 0xFFFFFFu)) {
        parsed.fault = FrameFault::BadAddressComplement;
        return parsed;
    }
    if (!std::equal(kIdentifier.begin(), kIdentifier.end(), f.begin() + 6)) {
        parsed.fault = FrameFault::BadIdentifier;
        return parsed;
    }
    r.data.assign(f.begin() + kRequestHeaderSize, f.begin() + static_cast<std::ptrdiff_t>(sumAt));
    return parsed;
}

Bytes ackFrame(std::uint8_t htag) { return shortFrame(kAck, htag); }

Bytes rejectFrame(std::uint8_t htag) { return shortFrame(kNak, htag); }

Bytes readResponseFrame(std::uint8_t htag, std::uint32_t address, std::span<const std::uint8_t> payload) {
    const auto n = static_cast<std::uint32_t>(payload.size());
    Bytes plain;
    plain.reserve(kResponseHeaderSize + payload.size() + kChecksumSize);
    plain.push_back(kStx);
    plain.push_back(htag);
    put16(plain, n + 10);
    plain.push_back(kRead);
    plain.push_back(static_cast<std::uint8_t>(~kRead));
    put24(plain, address);
    put24(plain, ~address);
    put16(plain, n);
    plain.insert(plain.end(), payload.begin(), payload.end());
    put16(plain, sum16(plain));
    Bytes wire = stuff(plain);
    wire.push_back(kEtx);
    return wire;
}

} // namespace nv::sim
