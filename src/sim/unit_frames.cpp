/*
 * Takes requests apart and builds answers for the unit's framed protocol. parseRequest runs its
 * checks in a fixed order: unstuffing, minimum size, STX, declared and actual length, sum, command
 * complement, address complement, identifier. The first check that fails names the FrameFault.
 * ackFrame and rejectFrame return four bytes without stuffing. readResponseFrame stuffs the
 * header, payload and sum into one buffer whose size is worked out in advance. Multi-byte fields
 * are little-endian and sit at fixed header offsets.
 */
#include "sim/unit_frames.h"

#include <algorithm>

namespace nv::sim {

namespace {

// Each escaped form is the bitwise complement of the byte it stands for: ~0x03 is 0xFC and ~0x1B
// is 0xE4. unstuff therefore decodes an escape by inverting it again.
constexpr std::uint8_t kEscapedEtx = 0xFC;
constexpr std::uint8_t kEscapedEscape = 0xE4;

// Little-endian: the bytes 10 20 30 starting at `at` give 0x302010.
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

bool needsEscape(std::uint8_t b) { return b == kEtx || b == kEscape; }

// On the line every ETX or escape byte becomes two bytes, so the size is the input size plus one
// per such byte; 02 03 1B gives 5.
std::size_t stuffedSize(std::span<const std::uint8_t> bytes) {
    return bytes.size() + static_cast<std::size_t>(std::count_if(bytes.begin(), bytes.end(), needsEscape));
}

// Appends the bytes stuffed, copying the runs between the bytes to escape
// whole: a read answer is up to 64 KiB, and most of it has none.
void appendStuffed(Bytes& out, std::span<const std::uint8_t> bytes) {
    auto from = bytes.begin();
    while (true) {
        const auto special = std::find_if(from, bytes.end(), needsEscape);
        out.insert(out.end(), from, special);
        if (special == bytes.end()) return;
        out.push_back(kEscape);
        out.push_back(static_cast<std::uint8_t>(~*special));
        from = special + 1;
    }
}

} // namespace

Bytes stuff(std::span<const std::uint8_t> bytes) {
    Bytes out;
    out.reserve(stuffedSize(bytes));
    appendStuffed(out, bytes);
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
        // An escape in the last position has no byte after it to decode, so the run is refused
        // instead of being read past its end.
        if (i + 1 == bytes.size()) return std::nullopt;
        const std::uint8_t next = bytes[++i];
        if (next != kEscapedEtx && next != kEscapedEscape) return std::nullopt;
        out.push_back(static_cast<std::uint8_t>(~next));
    }
    return out;
}

std::uint16_t sum16(std::span<const std::uint8_t> bytes) {
    std::uint16_t sum = 0;
    // The sum wraps modulo 65536 as it goes, which equals the low 16 bits of the full sum.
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
    // The header and sum must be present before any of the fixed offsets up to 23 are read. 26
    // bytes is the shortest frame that carries no data.
    if (f.size() < kRequestHeaderSize + kChecksumSize) {
        parsed.fault = FrameFault::TooShort;
        return parsed;
    }
    // This replaces the raw Htag with the unstuffed one; the two differ only when the Htag itself
    // was escaped.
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
    // This makes two checks. The Length field must be N + 10, so a write of 4 bytes and a read
    // asking for 4 both say 14. The real size must be 24 header bytes, the carried data and 2 sum
    // bytes. Both are checked before the sum, so sumAt is known to lie inside the frame.
    if (read16(f, 2) != r.dataLength + 10u || f.size() != kRequestHeaderSize + carried + kChecksumSize) {
        parsed.fault = FrameFault::BadLength;
        return parsed;
    }
    const std::size_t sumAt = kRequestHeaderSize + carried;
    // The sum covers everything from the STX to the end of the data and sits right after it,
    // little-endian.
    if (read16(f, sumAt) != sum16(f.first(sumAt))) {
        parsed.fault = FrameFault::BadChecksum;
        return parsed;
    }
    if (f[5] != static_cast<std::uint8_t>(~r.command)) {
        parsed.fault = FrameFault::BadCommandComplement;
        return parsed;
    }
    // Only the low 24 bits of the complement are compared, because the address field is three
    // bytes.
    if (read24(f, 19) != (~r.address & 0xFFFFFFu)) {
        parsed.fault = FrameFault::BadAddressComplement;
        return parsed;
    }
    // The identifier fills offsets 6 to 15, between the command complement and the address.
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
    Bytes head;
    head.reserve(kResponseHeaderSize);
    head.push_back(kStx);
    head.push_back(htag);
    // Length is N + 10, the same rule parseRequest checks on requests.
    put16(head, n + 10);
    head.push_back(kRead);
    head.push_back(static_cast<std::uint8_t>(~kRead));
    put24(head, address);
    put24(head, ~address);
    put16(head, n);
    Bytes sum;
    // The two partial sums are added and put16 keeps the low 16 bits, which equals sum16 over the
    // header followed by the payload.
    put16(sum, static_cast<std::uint32_t>(sum16(head) + sum16(payload)));
    // Stuffed straight from the memory's bytes, in room made once.
    Bytes wire;
    // The +1 makes room for the closing ETX, which is never stuffed.
    wire.reserve(stuffedSize(head) + stuffedSize(payload) + stuffedSize(sum) + 1);
    appendStuffed(wire, head);
    appendStuffed(wire, payload);
    appendStuffed(wire, sum);
    wire.push_back(kEtx);
    return wire;
}

} // namespace nv::sim
