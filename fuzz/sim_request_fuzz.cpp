// libFuzzer target: the simulated unit reading requests off the line. Every
// request it accepts must be exactly what the tool's rules would put on the
// line for it (rebuilt, summed and stuffed here), and it must act on its
// memory only as that request says: a rejected or unanswered request leaves
// the memory alone, a read answers what the memory holds.
//
// The first input byte chooses how the rest is used. Without flags the rest
// is the line as it stands (handshakes, reset texts, frames, noise). With
// any of the low four bits set, the rest is the inside of one request, which
// is first mended where the bits say (so the deep paths are reached without
// guessing sums), then stuffed and framed.

#include "fuzz_check.h"
#include "link/device_read.h"
#include "link/frame_layer.h"
#include "sim/simulated_unit.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <utility>
#include <vector>

namespace {

using fuzz::require;
using nv::sim::Bytes;

constexpr std::size_t kHeader = 24;
constexpr std::size_t kSum = 2;
constexpr std::size_t kMaxLine = 8192;

enum Mend : std::uint8_t {
    kMendSum = 1,          // the checksum matches
    kMendFields = 2,       // STX, command complement, identifier, address complement
    kMendLength = 4,       // the length fields match the bytes carried
    kMendAddress = 8,      // the address lies inside one of the unit's sectors
};

void put16(std::uint8_t* at, std::uint32_t v) {
    at[0] = static_cast<std::uint8_t>(v);
    at[1] = static_cast<std::uint8_t>(v >> 8);
}

void put24(std::uint8_t* at, std::uint32_t v) {
    put16(at, v);
    at[2] = static_cast<std::uint8_t>(v >> 16);
}

std::uint32_t get16(const std::uint8_t* at) { return static_cast<std::uint32_t>(at[0] | at[1] << 8); }
std::uint32_t get24(const std::uint8_t* at) { return get16(at) | static_cast<std::uint32_t>(at[2]) << 16; }

std::uint16_t sumOf(const std::uint8_t* bytes, std::size_t count) {
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i < count; ++i) sum += bytes[i];
    return static_cast<std::uint16_t>(sum);
}

// Stuffed in place with the tool's own rule, given room for the worst case.
void stuffWithToolRule(Bytes& bytes) {
    const std::size_t length = bytes.size();
    bytes.resize(2 * length + 1);
    bytes.resize(nv::FrameLayer::StuffBytes(bytes.data(), length, bytes.size()));
}

Bytes mendedRequestLine(std::uint8_t mends, std::span<const std::uint8_t> inside) {
    Bytes f(inside.begin(), inside.end());
    if (f.size() < kHeader + kSum) f.resize(kHeader + kSum, 0);
    const std::uint8_t command = f[4];
    if (mends & kMendFields) {
        f[0] = 0x02;
        f[5] = static_cast<std::uint8_t>(~command);
        std::memcpy(&f[6], "Corvantide", 10);
    }
    if (mends & kMendAddress) {
        const std::uint32_t base = (f[18] & 0x80) ? 0xE0000 : 0x90000;
        put24(&f[16], base | get16(&f[16]));
    }
    if (mends & kMendFields) put24(&f[19], ~get24(&f[16]));
    if (mends & kMendLength) {
        const std::size_t carried = f.size() - kHeader - kSum;
        const std::uint32_t n = command == 0x12 ? get16(&f[22]) : static_cast<std::uint32_t>(carried);
        if (command == 0x12) f.resize(kHeader + kSum);
        put16(&f[22], n);
        put16(&f[2], n + 10);
    }
    if (mends & kMendSum) put16(&f[f.size() - kSum], sumOf(f.data(), f.size() - kSum));
    stuffWithToolRule(f);
    f.push_back(0x03);
    return f;
}

// The request as the tool's rules put it on the line, without its ETX, made
// in `f` (a buffer kept between requests).
const Bytes& rebuilt(const nv::sim::Request& r, Bytes& f) {
    f.assign(kHeader, 0);
    f[0] = 0x02;
    f[1] = r.htag;
    put16(&f[2], r.dataLength + 10u);
    f[4] = r.command;
    f[5] = static_cast<std::uint8_t>(~r.command);
    std::memcpy(&f[6], "Corvantide", 10);
    put24(&f[16], r.address);
    put24(&f[19], ~r.address);
    put16(&f[22], r.dataLength);
    f.insert(f.end(), r.data.begin(), r.data.end());
    const std::uint16_t sum = sumOf(f.data(), f.size());
    f.push_back(static_cast<std::uint8_t>(sum));
    f.push_back(static_cast<std::uint8_t>(sum >> 8));
    stuffWithToolRule(f);
    return f;
}

// What the memory must hold, kept here by the plain rules: an erase fills
// the 64 KiB sector holding its address with 0xFF, a write stores its bytes.
class MemoryModel {
public:
    void reset(const nv::sim::UnitMemory& from) {
        for (std::size_t s = 0; s < nv::sim::kSectorCount; ++s) m_sectors[s] = from.sector(s);
    }
    // The sector and offset of an address, if it has one.
    static std::optional<std::pair<std::size_t, std::size_t>> place(std::uint32_t address) {
        for (std::size_t s = 0; s < nv::sim::kSectorCount; ++s) {
            const std::uint32_t base = nv::sim::kSectorBases[s];
            if (address >= base && address - base < nv::sim::kSectorSize) return std::pair{s, address - base};
        }
        return std::nullopt;
    }
    static bool holds(std::uint32_t address, std::size_t count) {
        const auto at = place(address);
        return at && count <= nv::sim::kSectorSize - at->second;
    }
    void erase(std::uint32_t address) { m_sectors[place(address)->first].fill(0xFF); }
    void write(std::uint32_t address, const Bytes& bytes) {
        const auto [s, offset] = *place(address);
        std::copy(bytes.begin(), bytes.end(), m_sectors[s].begin() + static_cast<std::ptrdiff_t>(offset));
    }
    const std::uint8_t* at(std::uint32_t address) const {
        const auto [s, offset] = *place(address);
        return m_sectors[s].data() + offset;
    }
    bool matches(const nv::sim::UnitMemory& memory) const {
        for (std::size_t s = 0; s < nv::sim::kSectorCount; ++s)
            if (std::memcmp(m_sectors[s].data(), memory.sector(s).data(), nv::sim::kSectorSize) != 0) return false;
        return true;
    }

private:
    std::array<nv::sim::UnitMemory::Sector, nv::sim::kSectorCount> m_sectors{};
};

bool isShortFrame(const Bytes& b, std::uint8_t code, std::uint8_t htag) {
    const std::array<std::uint8_t, 4> expected{0x02, code, htag, 0x03};
    return std::equal(b.begin(), b.end(), expected.begin(), expected.end());
}

// What a healthy unit must have done with one whole request; the model is
// brought up to date with what it should have done.
bool changesMemory(const nv::sim::ParsedRequest& parsed) {
    return parsed.fault == nv::sim::FrameFault::None &&
           (parsed.request.command == 0x10 || parsed.request.command == 0x11);
}

// A read answer without its ETX and its stuffing, by the rule the tool reads
// it with: an escape stands for the complement of the byte after it, and one
// with nothing after it for no byte at all. The oracle's own plain loop, left
// untraced (see coverage_ignore.txt): every answer is the unit's own, and the
// tool's UnstuffBytes, traced for the targets that test it, would trace each
// of up to 128 KiB of bytes of every read.
void unstuffedReadAnswer(const Bytes& answer, Bytes& plain) {
    constexpr std::uint8_t kEscape = 0x1B;
    const std::size_t length = answer.size() - 1;
    plain.resize(length);
    std::size_t out = 0;
    for (std::size_t in = 0; in < length; ++in) {
        if (answer[in] != kEscape)
            plain[out++] = answer[in];
        else if (++in < length)
            plain[out++] = static_cast<std::uint8_t>(~answer[in]);
    }
    plain.resize(out);
}

void checkFrameEnd(const Bytes& frame, const nv::sim::ParsedRequest& parsed, MemoryModel& model, bool& dirty,
                   const std::vector<nv::sim::Answer>& answers, Bytes& rebuild, Bytes& plain) {
    require(answers.size() == 1, "a healthy unit answers every request once");
    const Bytes& answer = answers.front().bytes;

    if (parsed.fault != nv::sim::FrameFault::None) {
        require(isShortFrame(answer, 0x15, parsed.htag), "a spoiled request is rejected, naming its Htag");
        return;
    }
    const nv::sim::Request& r = parsed.request;
    require(rebuilt(r, rebuild) == frame, "an accepted request is exactly what the rules put on the line for it");
    const std::size_t reach = r.command == 0x11 ? r.data.size() : r.command == 0x12 ? r.dataLength : 0;
    const bool served = r.command == 0x18 || (r.command >= 0x10 && r.command <= 0x12 && MemoryModel::holds(r.address, reach));
    if (!served) {
        require(isShortFrame(answer, 0x15, r.htag), "a request the unit cannot serve is rejected");
        return;
    }
    if (r.command == 0x10) model.erase(r.address);
    if (r.command == 0x11) model.write(r.address, r.data);
    if (r.command == 0x10 || r.command == 0x11) dirty = true;
    if (r.command != 0x12) {
        require(isShortFrame(answer, 0x06, r.htag), "a request served is acknowledged");
        return;
    }
    require(!answer.empty() && answer.back() == 0x03, "a read answer ends with ETX");
    require(std::memchr(answer.data(), 0x03, answer.size() - 1) == nullptr, "a read answer is stuffed");
    unstuffedReadAnswer(answer, plain);
    require(nv::responseIsWhole(plain.data(), plain.size(), r.dataLength), "a read answer is whole");
    require(std::memcmp(model.at(r.address), plain.data() + nv::kResponseHeaderSize, r.dataLength) == 0,
            "a read answers what the memory holds");
}

// One unit for the whole run, set back to a factory-new one before every
// input: making a unit costs more than most inputs do.
struct Rig {
    nv::sim::UnitMemory factory = nv::sim::factoryMemory(false);
    nv::sim::SimulatedUnit unit{factory};
    MemoryModel model;
    bool dirty = true;   // the unit's memory may differ from a new unit's
    // Buffers kept from one input to the next, so that their room is made
    // once: the request being received, the request rebuilt from what the
    // unit read, and a read answer unstuffed.
    Bytes frame;
    Bytes rebuild;
    Bytes plain;
    Bytes mended;   // the line made from a mended request
};

Rig& rig() {
    static Rig* r = new Rig();
    return *r;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1 || size > kMaxLine) return 0;
    const std::uint8_t mends = data[0] & 0x0F;
    const std::span<const std::uint8_t> rest(data + 1, size - 1);
    Rig& r = rig();
    if (mends != 0) r.mended = mendedRequestLine(mends, rest);
    const std::span<const std::uint8_t> line = mends != 0 ? std::span<const std::uint8_t>(r.mended) : rest;

    r.unit.forgetUnfinished();
    if (r.dirty) {
        r.unit.memory() = r.factory;
        r.model.reset(r.factory);
        r.dirty = false;
    }

    // The line is fed in runs that end where the unit's state may turn: at
    // an ETX inside a request, at an STX outside one. Every byte of a run is
    // held to what holds for each byte alone (nothing answered inside a
    // request, only the handshake's ACK outside one), so a run checks what
    // its bytes fed one by one would, without a call for every byte.
    Bytes& frame = r.frame;   // the request being received, as the unit keeps it
    bool inFrame = false;
    const auto feed = [&](std::span<const std::uint8_t> bytes) { return r.unit.receive(bytes); };
    const auto acksOnly = [](const std::vector<nv::sim::Answer>& answers) {
        for (const nv::sim::Answer& a : answers)
            require(a.bytes.size() == 1 && a.bytes[0] == 0x06,
                    "outside a request only the handshake and the reset text are answered");
    };
    const std::span<const std::uint8_t> all = line;
    std::size_t at = 0;
    while (at < all.size()) {
        const std::uint8_t turn = inFrame ? 0x03 : 0x02;
        const auto next = static_cast<std::size_t>(std::find(all.begin() + static_cast<std::ptrdiff_t>(at), all.end(), turn) - all.begin());
        const std::span<const std::uint8_t> run = all.subspan(at, next - at);
        if (inFrame) {
            require(feed(run).empty(), "nothing is answered in the middle of a request");
            frame.insert(frame.end(), run.begin(), run.end());
        } else {
            acksOnly(feed(run));
        }
        if (next == all.size()) break;
        at = next + 1;
        const std::span<const std::uint8_t> byte = all.subspan(next, 1);
        if (inFrame) {
            const nv::sim::ParsedRequest parsed = nv::sim::parseRequest(frame);
            // The whole memory is compared only before an erase or a write
            // (which could cover what went wrong before) and at the end:
            // comparing 128 KiB after every request would cost more than
            // all the rest.
            if (changesMemory(parsed))
                require(r.model.matches(r.unit.memory()), "the memory changes only by the erases and writes served");
            checkFrameEnd(frame, parsed, r.model, r.dirty, feed(byte), r.rebuild, r.plain);
            inFrame = false;
        } else {
            const std::vector<nv::sim::Answer> answers = feed(byte);
            if (r.unit.midRequest()) {
                frame.assign(1, 0x02);
                inFrame = true;
                require(answers.empty(), "an STX alone is not answered");
            } else {
                acksOnly(answers);
            }
        }
    }
    require(r.model.matches(r.unit.memory()), "the memory changes only by the erases and writes served");
    return 0;
}
