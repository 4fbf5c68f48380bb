#pragma once
// The simulated unit straight behind the tool's link, without a
// pseudo-terminal or a thread: what the tool writes goes into the unit at
// once, its answers arrive on the link's virtual clock, after the delays the
// unit's faults ask for (and, when paced, at 19200 baud 8N2). A unit that
// vanishes hangs the link up after its last answer.
//
//   sim::SimLink link;                       // "COM1", a programmed healthy unit
//   FrameLayer frames(link, hooks);     // as with a TCommPort
//   link.unit().faults().silent = true;

#include "link/memory_link.h"
#include "sim/simulated_unit.h"

#include <chrono>
#include <string>

namespace nv::sim {

struct SimLinkOptions {
    std::string portName = "COM1";
    bool paceLineRate = false;   // each byte takes its 572.9 us on the line, both ways
    // As the pty server does: a request still unfinished this long after it
    // began is forgotten.
    std::chrono::milliseconds unfinishedTimeout{2000};
};

class SimLink : public MemoryLink {
public:
    explicit SimLink(SimulatedUnit unit = SimulatedUnit(), SimLinkOptions options = {});

    SimulatedUnit& unit() { return m_unit; }
    const SimulatedUnit& unit() const { return m_unit; }
    // For code written against PtyServer::withUnit.
    template <class Fn>
    decltype(auto) withUnit(Fn&& fn) {
        return std::forward<Fn>(fn)(m_unit);
    }

    // Bytes on the line in both directions since the last reset, and the
    // moment the last of them arrived.
    std::size_t lineBytes() const { return m_lineBytes; }
    void resetLineCount() { m_lineBytes = 0; }

protected:
    void farEndReceives(std::span<const std::uint8_t> bytes) override;

private:
    SimulatedUnit m_unit;
    SimLinkOptions m_options;
    Clock m_requestArrives{};      // when the unit has the last byte written so far
    Clock m_lineFreeAt{};          // when the unit's last answer byte has left
    std::optional<Clock> m_unfinishedSince;
    std::size_t m_lineBytes = 0;
};

} // namespace nv::sim
