/*
 * An in-memory serial line. Incoming bytes sit in a deque of timed arrivals that feedAt keeps in
 * time order, and a byte counts as arrived once its time is at or before the link's clock. Every
 * port call first passes checkUsable, which throws on a closed or hung-up link. The clock moves
 * only through WaitForByte or advance; WaitForByte jumps to the next arrival or to the deadline
 * and adds the jump to the waited total. Writes are kept for takeWritten, limited by an optional
 * byte budget, and handed to farEndReceives.
 */
#include "link/memory_link.h"

#include <algorithm>
#include <cerrno>

namespace nv {

bool MemoryLink::hungUp() const {
    // A scheduled hang-up takes effect only once its time is reached and no arrived byte is left
    // unread: with hangUpAt(5 ms) and a byte due at 3 ms, the link stays usable at 5 ms until that
    // byte is read.
    return m_hungUp || (m_hangUpAt && m_now >= *m_hangUpAt && !anyArrived());
}

void MemoryLink::checkUsable(std::uint8_t code) const {
    if (!m_open) throw ECommError(commerr::kNotOpen, 0);
    if (hungUp()) throw ECommError(code, EIO);
}

std::size_t MemoryLink::arrived() const {
    // Arrivals are kept in time order, so the ones due form the front. As a
    // rule all of them are due (a line fed whole arrives at once), and every
    // byte read asks this.
    if (m_incoming.empty() || m_incoming.back().at <= m_now) return m_incoming.size();
    const auto firstLater = std::partition_point(m_incoming.begin(), m_incoming.end(),
                                                 [this](const Arrival& a) { return a.at <= m_now; });
    return static_cast<std::size_t>(firstLater - m_incoming.begin());
}

bool MemoryLink::anyArrived() const { return !m_incoming.empty() && m_incoming.front().at <= m_now; }

void MemoryLink::OpenWith(std::uint32_t rate, const std::string& name, int framing) {
    m_open = false;
    // Cleared first, so a refused open leaves the link closed.
    if (hungUp() || (!m_portName.empty() && name != m_portName)) throw ECommError(commerr::kOpen, ENOENT);
    m_rate = rate;
    m_framing = framing;
    m_open = true;
}

void MemoryLink::Write(const std::uint8_t* buffer, std::uint32_t count) {
    checkUsable(commerr::kWrite);
    if (count == 0 || buffer == nullptr) return;
    std::uint32_t taken = count;
    // With a budget of 3, a 5-byte write records and delivers 3 bytes, leaves the budget at 0,
    // then throws; each later write takes nothing and throws.
    if (m_writeBudget) taken = static_cast<std::uint32_t>(std::min<std::size_t>(count, *m_writeBudget));
    const std::span<const std::uint8_t> bytes(buffer, taken);
    m_written.insert(m_written.end(), bytes.begin(), bytes.end());
    if (m_writeBudget) *m_writeBudget -= taken;
    if (taken != 0) farEndReceives(bytes);
    if (taken < count) throw ECommError(commerr::kWrite, EIO);
}

std::uint32_t MemoryLink::BytesWaiting() {
    checkUsable(commerr::kBytesWaiting);
    return static_cast<std::uint32_t>(arrived());
}

std::uint8_t MemoryLink::ReadByte() {
    checkUsable(commerr::kRead);
    // Bytes queued for a later moment do not count: the read fails until the clock reaches them.
    if (!anyArrived()) throw ECommError(commerr::kRead, EAGAIN);
    const std::uint8_t byte = m_incoming.front().byte;
    m_incoming.pop_front();
    return byte;
}

void MemoryLink::Purge() {
    checkUsable(commerr::kPurge);
    // Only bytes already due are dropped; those scheduled later stay queued.
    m_incoming.erase(m_incoming.begin(), m_incoming.begin() + static_cast<std::ptrdiff_t>(arrived()));
}

bool MemoryLink::WaitForByte(std::chrono::milliseconds timeout) {
    checkUsable(commerr::kRead);
    if (anyArrived()) return true;
    const Clock deadline = m_now + timeout;
    // With the clock at 0 and a 50 ms timeout, an arrival at 30 ms moves the clock to 30 and
    // returns true; an arrival at 80 ms moves it to 50 and returns false.
    if (!m_incoming.empty() && m_incoming.front().at <= deadline) {
        m_waited += m_incoming.front().at - m_now;
        m_now = m_incoming.front().at;
        return true;
    }
    m_waited += deadline - m_now;
    m_now = deadline;
    return false;
}

void MemoryLink::feedAt(Clock when, std::span<const std::uint8_t> bytes) {
    when = std::max(when, m_now);
    // Clamping to now and to the last arrival keeps the deque sorted, which the partition_point in
    // arrived() needs.
    if (!m_incoming.empty()) when = std::max(when, m_incoming.back().at);
    for (const std::uint8_t b : bytes) m_incoming.push_back({when, b});
}

std::vector<std::uint8_t> MemoryLink::takeWritten() {
    std::vector<std::uint8_t> out;
    // The swap leaves the record empty for the next call.
    out.swap(m_written);
    return out;
}

} // namespace nv
