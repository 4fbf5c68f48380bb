/*
 * Puts a SimulatedUnit directly behind the link: each write from the tool is handed to the unit at
 * once, and every answer byte is scheduled on the link's virtual clock with feedAt. Two times are
 * kept: when the request has fully arrived and when the line is next free, so answers queue behind
 * the request and behind each other. A request left unfinished past unfinishedTimeout is
 * forgotten, and a vanished unit hangs the link up after its last byte.
 */
#include "sim/sim_link.h"

#include "sim/line_rate.h"

#include <algorithm>

namespace nv::sim {

SimLink::SimLink(SimulatedUnit unit, SimLinkOptions options)
    : MemoryLink(options.portName), m_unit(std::move(unit)), m_options(std::move(options)) {}

void SimLink::farEndReceives(std::span<const std::uint8_t> bytes) {
    m_lineBytes += bytes.size();
    // The bytes leave back to back after whatever the tool wrote before.
    const Clock byteTime = m_options.paceLineRate ? Clock(kLineByteTime) : Clock{};
    // With pacing, 10 bytes written at now() arrive 10 × 572.9 us later; a write before then
    // continues from the earlier arrival, not from now().
    m_requestArrives = std::max(m_requestArrives, now()) + byteTime * static_cast<long>(bytes.size());

    // Checked before the new bytes are parsed, so a stale partial request does not swallow the
    // start of the next one.
    if (m_unfinishedSince && m_requestArrives - *m_unfinishedSince >= m_options.unfinishedTimeout)
        m_unit.forgetUnfinished();
    const unsigned requestsBefore = m_unit.requestCount();
    const bool wasMidRequest = m_unit.midRequest();
    const std::vector<Answer> answers = m_unit.receive(bytes);
    // The clock restarts whenever a new partial request begins.
    if (!m_unit.midRequest())
        m_unfinishedSince.reset();
    else if (!wasMidRequest || m_unit.requestCount() != requestsBefore || !answers.empty())
        m_unfinishedSince = now();

    for (const Answer& answer : answers) {
        Clock at = std::max(m_requestArrives, m_lineFreeAt) + std::chrono::milliseconds(answer.delayMs);
        for (const std::uint8_t byte : answer.bytes) {
            at += std::chrono::milliseconds(answer.byteDelayMs) + byteTime;
            feedAt(at, std::span(&byte, 1));
        }
        m_lineFreeAt = at;
        m_lineBytes += answer.bytes.size();
    }
    if (m_unit.vanished()) hangUpAt(std::max(m_lineFreeAt, now()));
}

} // namespace nv::sim
