#pragma once
// What a failing serial link raises: ECommError, with a code saying what
// failed and the system's error value (errno or GetLastError) taken then.

#include <cstdint>

namespace nv {

// ECommError codes: what failed. The gaps (2 to 5, 13, 17) are never raised.
namespace commerr {
inline constexpr std::uint8_t kBaudRate = 1;        // SetBaudRate: the open port refused the rate
inline constexpr std::uint8_t kNameWhileOpen = 6;   // SetPortName on an open port
inline constexpr std::uint8_t kNotOpen = 7;         // Write, ReadByte, BytesWaiting, Purge
inline constexpr std::uint8_t kOpen = 8;            // missing device, or another opener holds it
inline constexpr std::uint8_t kWrite = 9;
inline constexpr std::uint8_t kRead = 10;
inline constexpr std::uint8_t kClose = 11;
inline constexpr std::uint8_t kPurge = 12;
inline constexpr std::uint8_t kGetState = 14;       // reading the line settings at Open
inline constexpr std::uint8_t kSetState = 15;       // applying the line settings at Open
inline constexpr std::uint8_t kSetupQueues = 16;    // preparing the queues at Open
inline constexpr std::uint8_t kBytesWaiting = 18;
} // namespace commerr

class ECommError {
public:
    ECommError(std::uint8_t code, std::uint32_t systemError) : Code(code), SystemError(systemError) {}
    std::uint8_t Code;           // what failed, one of commerr::
    std::uint32_t SystemError;   // errno / GetLastError when it failed
};

} // namespace nv
