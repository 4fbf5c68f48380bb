#pragma once
// A serial line held in memory, with a clock of its own that moves only when
// the link is waited on (or a test moves it). Whoever holds the MemoryLink
// plays the far end: it feeds bytes to arrive now or at a later moment, and
// takes what the tool wrote. Subclasses answer writes themselves (the
// simulated unit, see sim/sim_link.h).
//
// It also fails the ways real lines fail, so every device operation can be
// run against them without a serial port:
//   - hangUp(): the device went away; every call raises what a vanished
//     port raises (the code of the call, EIO);
//   - failWritesAfter(n): the line takes n more bytes, then every write
//     raises (a write cut short part-way through a frame included);
//   - whatever a far end feeds: nothing (silent), noise, a few bytes.

#include "link/byte_link.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <initializer_list>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace nv {

class MemoryLink : public ByteLink {
public:
    using Clock = std::chrono::nanoseconds;   // time since the link was made

    MemoryLink() = default;
    // Opening refuses every name but this one with commerr::kOpen, as a port
    // that leads nowhere does. Empty: any name opens.
    explicit MemoryLink(std::string portName) : m_portName(std::move(portName)) {}

    void OpenWith(std::uint32_t rate, const std::string& name, int framing) override;
    void Close() override { m_open = false; }
    bool IsOpen() const override { return m_open; }
    void Write(const std::uint8_t* buffer, std::uint32_t count) override;
    std::uint32_t BytesWaiting() override;
    std::uint8_t ReadByte() override;
    void Purge() override;
    bool WaitForByte(std::chrono::milliseconds timeout) override;

    // ---- the far end
    void feed(std::span<const std::uint8_t> bytes) { feedAt(m_now, bytes); }
    void feed(std::initializer_list<std::uint8_t> bytes) { feed(std::span(bytes.begin(), bytes.size())); }
    // Bytes that arrive at the given moment (never earlier than now), after
    // any fed before them.
    void feedAt(Clock when, std::span<const std::uint8_t> bytes);
    void feedAt(Clock when, std::initializer_list<std::uint8_t> bytes) {
        feedAt(when, std::span(bytes.begin(), bytes.size()));
    }
    // Everything written since the last call.
    std::vector<std::uint8_t> takeWritten();
    void hangUp() { m_hungUp = true; }
    // The device goes away once the clock reaches `when` and the tool has
    // taken every byte that came before.
    void hangUpAt(Clock when) { m_hangUpAt = when; }
    bool hungUp() const;
    void failWritesAfter(std::size_t bytes) { m_writeBudget = bytes; }
    // A far end that answers: called with every write as it lands.
    std::function<void(std::span<const std::uint8_t>)> onWrite;

    // ---- the clock
    Clock now() const { return m_now; }
    void advance(Clock by) { m_now += by; }
    // Total time spent in WaitForByte, for checking time-outs to the millisecond.
    Clock waited() const { return m_waited; }

    std::uint32_t baudRate() const { return m_rate; }
    int framing() const { return m_framing; }

protected:
    // A write that reached the far end, at now(). The default far end is
    // onWrite, or nobody.
    virtual void farEndReceives(std::span<const std::uint8_t> bytes) {
        if (onWrite) onWrite(bytes);
    }

private:
    struct Arrival {
        Clock at;
        std::uint8_t byte;
    };
    void checkUsable(std::uint8_t code) const;
    std::size_t arrived() const;
    bool anyArrived() const;

    std::string m_portName;
    bool m_open = false;
    bool m_hungUp = false;
    std::optional<Clock> m_hangUpAt;
    std::uint32_t m_rate = 0;
    int m_framing = 0;
    Clock m_now{};
    Clock m_waited{};
    std::deque<Arrival> m_incoming;
    std::vector<std::uint8_t> m_written;
    std::optional<std::size_t> m_writeBudget;
};

} // namespace nv
