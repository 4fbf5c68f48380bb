#pragma once
// The tool's side of the line, written out by hand for the simulator's tests:
// requests as the tool sends them (with knobs to spoil one field) and read
// answers taken apart. Kept apart from both frame codecs on purpose.

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

namespace simtest {

using Bytes = std::vector<std::uint8_t>;

struct RequestSpec {
    std::uint8_t htag = 0x81;
    std::uint8_t command = 0x18;
    std::uint32_t address = 0;
    std::uint16_t dataLength = 0;
    Bytes data;                                 // sent as given (a read carries none)
    std::optional<std::uint8_t> complement;     // default: ~command
    std::optional<std::uint32_t> addressComplement;
    std::optional<std::uint16_t> lengthField;   // default: dataLength + 10
    std::uint16_t checksumDelta = 0;            // added to the right sum
    char identifierFirst = 'C';
};

inline Bytes stuffed(const Bytes& plain) {
    Bytes out;
    for (std::uint8_t b : plain) {
        if (b == 0x03 || b == 0x1B) {
            out.push_back(0x1B);
            out.push_back(static_cast<std::uint8_t>(~b));
        } else {
            out.push_back(b);
        }
    }
    return out;
}

inline void put(Bytes& out, std::uint32_t value, int count) {
    for (int i = 0; i < count; ++i) out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

inline Bytes requestBytes(const RequestSpec& s) {
    Bytes f{0x02, s.htag};
    put(f, s.lengthField.value_or(static_cast<std::uint16_t>(s.dataLength + 10)), 2);
    f.push_back(s.command);
    f.push_back(s.complement.value_or(static_cast<std::uint8_t>(~s.command)));
    const char* id = "Corvantide";
    f.push_back(static_cast<std::uint8_t>(s.identifierFirst));
    for (int i = 1; i < 10; ++i) f.push_back(static_cast<std::uint8_t>(id[i]));
    put(f, s.address, 3);
    put(f, s.addressComplement.value_or(~s.address), 3);
    put(f, s.dataLength, 2);
    f.insert(f.end(), s.data.begin(), s.data.end());
    std::uint32_t sum = 0;
    for (std::uint8_t b : f) sum += b;
    put(f, (sum + s.checksumDelta) & 0xFFFF, 2);
    Bytes wire = stuffed(f);
    wire.push_back(0x03);
    return wire;
}

// A well-formed request; change a field of it to spoil it.
inline RequestSpec spec(std::uint8_t htag, std::uint8_t command, std::uint32_t address = 0,
                        std::uint16_t dataLength = 0, Bytes data = {}) {
    RequestSpec s;
    s.htag = htag;
    s.command = command;
    s.address = address;
    s.dataLength = dataLength;
    s.data = std::move(data);
    return s;
}

inline Bytes connectRequest(std::uint8_t htag) { return requestBytes(spec(htag, 0x18)); }
inline Bytes eraseRequest(std::uint8_t htag, std::uint32_t address) {
    return requestBytes(spec(htag, 0x10, address));
}
inline Bytes writeRequest(std::uint8_t htag, std::uint32_t address, const Bytes& data) {
    return requestBytes(spec(htag, 0x11, address, static_cast<std::uint16_t>(data.size()), data));
}
inline Bytes readRequest(std::uint8_t htag, std::uint32_t address, std::uint16_t count) {
    return requestBytes(spec(htag, 0x12, address, count));
}

inline Bytes ack(std::uint8_t htag) { return {0x02, 0x06, htag, 0x03}; }
inline Bytes rejection(std::uint8_t htag) { return {0x02, 0x15, htag, 0x03}; }

struct ReadAnswer {
    std::uint8_t htag = 0;
    std::uint32_t address = 0;
    Bytes payload;
};

// Takes a read answer apart and checks everything a careful tool could:
// ETX only at the end, header fields, length and sum. Nothing on a fault.
inline std::optional<ReadAnswer> parseReadAnswer(const Bytes& wire) {
    if (wire.empty() || wire.back() != 0x03) return std::nullopt;
    Bytes f;
    for (std::size_t i = 0; i + 1 < wire.size(); ++i) {
        if (wire[i] == 0x03) return std::nullopt;
        if (wire[i] == 0x1B) {
            if (i + 2 >= wire.size() || (wire[i + 1] != 0xFC && wire[i + 1] != 0xE4)) return std::nullopt;
            f.push_back(static_cast<std::uint8_t>(~wire[++i]));
        } else {
            f.push_back(wire[i]);
        }
    }
    if (f.size() < 16 || f[0] != 0x02 || f[4] != 0x12 || f[5] != 0xED) return std::nullopt;
    auto get = [&](std::size_t at, int count) {
        std::uint32_t v = 0;
        for (int i = 0; i < count; ++i) v |= static_cast<std::uint32_t>(f[at + static_cast<std::size_t>(i)]) << (8 * i);
        return v;
    };
    const std::uint32_t n = get(12, 2);
    if (get(2, 2) != n + 10 || f.size() != 14 + n + 2) return std::nullopt;
    if (get(9, 3) != (~get(6, 3) & 0xFFFFFF)) return std::nullopt;
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < 14 + n; ++i) sum += f[i];
    if (get(14 + n, 2) != (sum & 0xFFFF)) return std::nullopt;
    return ReadAnswer{f[1], get(6, 3), Bytes(f.begin() + 14, f.begin() + 14 + n)};
}

} // namespace simtest
