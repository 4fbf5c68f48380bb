#pragma once
// What a failing serial link raises: ECommError, with a code saying what
// failed, the system's error value (errno or GetLastError) taken then, what
// kind of failure that is, and the system's own words for it.
//
// Who reports, who returns, who throws:
//   - the link (TCommPort, MemoryLink) throws ECommError and reports nothing;
//   - the frame layer lets it pass and turns protocol failures (time-outs,
//     refusals, damaged answers) into its link error, telling the user only what
//     the protocol says to tell;
//   - each device operation (Connect's open, Identify, Write, Read, the
//     image, Reset, the attempt series) catches ECommError at its boundary,
//     closes the port, tells the user once, and returns; nothing above it
//     sees the exception.

#include <cstdint>
#include <string>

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

enum class CommErrorKind {
    CallerError,          // the port was used wrongly (not open, renamed while open)
    DeviceGone,           // no such device, or it went away (unplugged, hung up)
    BusyOrNoPermission,   // another program holds it, or the user may not open it
    Other,
};

// Each backend says what its system's error values mean and how they read.
CommErrorKind commErrorKind(std::uint8_t code, std::uint32_t systemError);
std::string systemErrorText(std::uint32_t systemError);

class ECommError {
public:
    ECommError(std::uint8_t code, std::uint32_t systemError)
        : Code(code), SystemError(systemError), Kind(commErrorKind(code, systemError)) {}
    std::uint8_t Code;           // what failed, one of commerr::
    std::uint32_t SystemError;   // errno / GetLastError when it failed
    CommErrorKind Kind;
    std::string Device;          // the device it happened on, where known

    // "serial port error: Permission denied (/dev/ttyUSB0)"
    std::string message() const;
};

} // namespace nv
