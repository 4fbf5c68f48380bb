#pragma once
// The simulated NV820 Zeda: bytes from the line go in, the unit's answers come
// out. No I/O, no threads, no clock: the pty server (or a test) moves the
// bytes and honours the delays an answer asks for.
//
//   SimulatedUnit unit;                       // programmed, healthy
//   auto answers = unit.receive(requestBytes);
//   for (const Answer& a : answers) send(a.bytes);

#include "sim/factory_memory.h"
#include "sim/unit_faults.h"
#include "sim/unit_frames.h"
#include "sim/unit_memory.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace nv::sim {

struct Answer {
    Bytes bytes;
    unsigned delayMs = 0;          // wait before the first byte
    unsigned byteDelayMs = 0;      // wait before each byte
    std::size_t requestSize = 0;   // bytes on the line of what it answers
};

class SimulatedUnit {
public:
    explicit SimulatedUnit(UnitMemory memory = factoryMemory(false), Faults faults = {});

    // Feeds bytes as they arrive (any split); returns the answers they
    // complete, in order.
    std::vector<Answer> receive(std::span<const std::uint8_t> bytes);

    // Whether part of a frame or of the reset text has come in, and not yet
    // the rest.
    bool midRequest() const { return m_listening != Listening::Idle; }
    // The sender gave up on what it began (a tool killed halfway through a
    // write): forget it, so the next request is read from its own STX rather
    // than as the tail of a frame that will never end.
    void forgetUnfinished();

    const UnitMemory& memory() const { return m_memory; }
    UnitMemory& memory() { return m_memory; }
    Faults& faults() { return m_faults; }
    const Faults& faults() const { return m_faults; }

    unsigned requestCount() const { return m_requestCount; }
    bool vanished() const { return m_vanished; }
    // True once after every erase or write that changed the memory.
    bool takeMemoryChanged();

private:
    enum class Listening { Idle, Frame, ResetText };

    void listenAfresh();
    std::size_t takeFrameBytes(std::span<const std::uint8_t> bytes);
    void onByte(std::uint8_t byte, std::vector<Answer>& out);
    void onFrameEnd(std::vector<Answer>& out);
    bool unanswered(const ParsedRequest& parsed) const;
    bool rejectedByFault(const ParsedRequest& parsed) const;
    Bytes serve(const Request& request);
    Answer plainAnswer(Bytes bytes, std::size_t requestSize) const;
    Answer lineAnswer(Bytes bytes, std::size_t requestSize) const;

    UnitMemory m_memory;
    Faults m_faults;
    Listening m_listening = Listening::Idle;
    Bytes m_frame;                 // the current frame as received, STX first
    bool m_frameOverflow = false;
    std::size_t m_resetMatched = 0;
    unsigned m_requestCount = 0;
    bool m_vanished = false;
    bool m_memoryChanged = false;
};

} // namespace nv::sim
