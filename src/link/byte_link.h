#pragma once
// The line under the frame layer: bytes out, bytes in, and a wait for the
// next one. TCommPort is the real one; MemoryLink (and the simulated unit
// behind it) stand in for it wherever a test, a benchmark or a fuzz target
// wants the link's behaviour without a serial port or real time.
//
// Failures raise ECommError, as TCommPort documents; a closed link refuses
// Write, ReadByte, BytesWaiting, Purge and WaitForByte with commerr::kNotOpen.

#include "link/comm_error.h"

#include <chrono>
#include <cstdint>
#include <string>

namespace nv {

class ByteLink {
public:
    virtual ~ByteLink() = default;

    // framing 0: 7E2, 1: 8N1, anything else: 8N2. Closes first when open.
    virtual void OpenWith(std::uint32_t rate, const std::string& name, int framing) = 0;
    virtual void Close() = 0;
    virtual bool IsOpen() const = 0;

    virtual void Write(const std::uint8_t* buffer, std::uint32_t count) = 0;
    virtual std::uint32_t BytesWaiting() = 0;
    // Only when BytesWaiting says a byte is there.
    virtual std::uint8_t ReadByte() = 0;
    virtual void Purge() = 0;
    // True as soon as a byte is waiting, false once timeout has passed with
    // none. A line that has gone away raises instead of reporting silence.
    virtual bool WaitForByte(std::chrono::milliseconds timeout) = 0;
};

} // namespace nv
