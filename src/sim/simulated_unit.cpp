/*
 * Implements the simulated unit's receiver and its replies. receive() drives a three-state
 * listener (idle, inside a frame, matching the reset text). A finished frame is counted, parsed
 * and checked against the faults, then left unanswered, rejected, or served from the unit's
 * memory. Every answer carries the fault delays and the size of the request it replies to, and
 * answers to framed requests can also lose a byte or gain noise. The request count, the vanish
 * state and the memory-changed flag are what callers read between calls.
 */
#include "sim/simulated_unit.h"

#include <algorithm>
#include <utility>

namespace nv::sim {

namespace {

// The longest request the unit can be sent: a write filling a whole sector,
// every byte escaped. Anything longer is not a request and is rejected
// without being kept.
constexpr std::size_t kMaxFrameOnLine = 2 * (kRequestHeaderSize + kSectorSize + kChecksumSize);

} // namespace

// Content faults are applied here once, so a memory passed in from a saved state gets them too.
SimulatedUnit::SimulatedUnit(UnitMemory memory, Faults faults) : m_memory(memory), m_faults(std::move(faults)) {
    applyContentFaults(m_memory, m_faults);
}

std::vector<Answer> SimulatedUnit::receive(std::span<const std::uint8_t> bytes) {
    std::vector<Answer> out;
    std::size_t at = 0;
    // Once the unit has vanished, the remaining bytes are dropped unread.
    while (at < bytes.size() && !m_vanished) {
        if (m_listening == Listening::Frame) {
            at += takeFrameBytes(bytes.subspan(at));
            // Without an ETX the whole rest was kept as frame bytes; bytes[at] would be out of
            // range here.
            if (at == bytes.size()) break;
        }
        onByte(bytes[at++], out);
    }
    return out;
}

// A frame's bytes up to its ETX are only kept, so they are taken as one run
// rather than byte by byte: a write request carries up to 128 KiB on the line.
std::size_t SimulatedUnit::takeFrameBytes(std::span<const std::uint8_t> bytes) {
    const auto end = std::find(bytes.begin(), bytes.end(), kEtx);
    const auto count = static_cast<std::size_t>(end - bytes.begin());
    // Once the frame reaches the cap, room is 0: the bytes still count as consumed but are dropped
    // and only flagged.
    const std::size_t room = kMaxFrameOnLine - std::min(m_frame.size(), kMaxFrameOnLine);
    m_frame.insert(m_frame.end(), bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(std::min(count, room)));
    if (count > room) m_frameOverflow = true;
    // Includes the dropped bytes, so the caller's position lands on the ETX.
    return count;
}

void SimulatedUnit::forgetUnfinished() { listenAfresh(); }

void SimulatedUnit::listenAfresh() {
    m_listening = Listening::Idle;
    m_frame.clear();
    m_frameOverflow = false;
    m_resetMatched = 0;
}

// Reading clears the flag, so each change is reported once.
bool SimulatedUnit::takeMemoryChanged() { return std::exchange(m_memoryChanged, false); }

void SimulatedUnit::onByte(std::uint8_t byte, std::vector<Answer>& out) {
    switch (m_listening) {
    case Listening::Frame:
        if (byte == kEtx) {
            onFrameEnd(out);
            listenAfresh();
        } else if (m_frame.size() < kMaxFrameOnLine) {
            m_frame.push_back(byte);
        } else {
            m_frameOverflow = true;
        }
        return;
    case Listening::ResetText:
        if (byte == static_cast<std::uint8_t>(kResetText[m_resetMatched])) {
            // The ACK comes only after the whole text has matched, and it counts the text's length
            // as the request size.
            if (++m_resetMatched == kResetText.size()) {
                listenAfresh();
                if (!m_faults.silent) out.push_back(plainAnswer({kAck}, kResetText.size()));
            }
            return;
        }
        // Not the reset text after all: read the byte afresh.
        listenAfresh();
        onByte(byte, out);
        return;
    case Listening::Idle:
        if (byte == kHandshake) {
            if (!m_faults.silent && !m_faults.ignoreHandshake) out.push_back(plainAnswer({m_faults.handshakeReply}, 1));
        } else if (byte == kStx) {
            m_listening = Listening::Frame;
            m_frame.assign(1, byte);
        } else if (byte == static_cast<std::uint8_t>(kResetText[0])) {
            m_listening = Listening::ResetText;
            m_resetMatched = 1;
        }
        // Anything else is line noise between requests.
        return;
    }
}

void SimulatedUnit::onFrameEnd(std::vector<Answer>& out) {
    // Malformed, rejected and unanswered frames are all counted, so silent-from, reject-request
    // and vanish-after count them too; with vanishAfterRequests 3, the third frame still gets its
    // answer and then the unit vanishes.
    ++m_requestCount;
    // One more byte for the ETX, which is never stored in the frame.
    const std::size_t onLine = m_frame.size() + 1;
    ParsedRequest parsed = parseRequest(m_frame);
    // An overflow shows up as BadLength only when the parser found no other fault.
    if (m_frameOverflow && parsed.fault == FrameFault::None) parsed.fault = FrameFault::BadLength;

    // Silence is checked first, so a silenced request is not answered even when a reject fault
    // also matches it.
    if (!unanswered(parsed)) {
        Bytes reply;
        if (rejectedByFault(parsed) || parsed.fault != FrameFault::None)
            reply = rejectFrame(parsed.htag);
        else
            reply = serve(parsed.request);
        out.push_back(lineAnswer(std::move(reply), onLine));
    }
    if (m_faults.vanishAfterRequests != 0 && m_requestCount >= m_faults.vanishAfterRequests) m_vanished = true;
}

bool SimulatedUnit::unanswered(const ParsedRequest& parsed) const {
    if (m_faults.silent) return true;
    if (m_faults.silentFromRequest != 0 && m_requestCount >= m_faults.silentFromRequest) return true;
    // Faults keyed by command apply only to well-formed frames, whose command field is meaningful.
    return parsed.fault == FrameFault::None && m_faults.silentCommand == parsed.request.command;
}

bool SimulatedUnit::rejectedByFault(const ParsedRequest& parsed) const {
    if (m_faults.rejectRequest != 0 && m_requestCount == m_faults.rejectRequest) return true;
    return parsed.fault == FrameFault::None && m_faults.rejectCommand == parsed.request.command;
}

Bytes SimulatedUnit::serve(const Request& request) {
    switch (request.command) {
    case kConnect:
        return ackFrame(request.htag);
    case kErase:
        // An erase checks only that its address is in memory; an address outside it falls through
        // to the reject frame below.
        if (!m_memory.holds(request.address, 0)) break;
        m_memory.erase(request.address);
        m_memoryChanged = true;
        return ackFrame(request.htag);
    case kWrite:
        if (!m_memory.holds(request.address, request.data.size())) break;
        m_memory.write(request.address, request.data);
        m_memoryChanged = true;
        return ackFrame(request.htag);
    case kRead: {
        if (!m_memory.holds(request.address, request.dataLength)) break;
        const auto stored = m_memory.read(request.address, request.dataLength);
        // An empty read is never corrupted, which also keeps the modulo below from dividing by
        // zero; an offset of 10 on a 4-byte payload inverts byte 2.
        if (!m_faults.corruptReads || stored.empty()) return readResponseFrame(request.htag, request.address, stored);
        Bytes payload(stored.begin(), stored.end());
        std::uint8_t& victim = payload[m_faults.corruptOffset % payload.size()];
        victim = static_cast<std::uint8_t>(~victim);
        return readResponseFrame(request.htag, request.address, payload);
    }
    default:
        break;
    }
    return rejectFrame(request.htag);
}

// Handshake and reset-text answers use this directly, so they get the delays but never the lost or
// extra bytes.
Answer SimulatedUnit::plainAnswer(Bytes bytes, std::size_t requestSize) const {
    return Answer{std::move(bytes), m_faults.answerDelayMs, m_faults.byteDelayMs, requestSize};
}

Answer SimulatedUnit::lineAnswer(Bytes bytes, std::size_t requestSize) const {
    // The byte is dropped before any noise is added, so the index counts real answer bytes; an
    // index past the end leaves the answer whole.
    if (m_faults.loseByteAt && *m_faults.loseByteAt < bytes.size())
        bytes.erase(bytes.begin() + static_cast<std::ptrdiff_t>(*m_faults.loseByteAt));
    if (m_faults.extraBytes != 0) {
        const auto at = m_faults.extraBytesAfter ? bytes.end() : bytes.begin();
        bytes.insert(at, m_faults.extraBytes, m_faults.extraByteValue);
    }
    return plainAnswer(std::move(bytes), requestSize);
}

} // namespace nv::sim
