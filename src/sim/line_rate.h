#pragma once
// The unit's serial line: 19200 baud, 8 data bits, no parity, 2 stop bits.
// With the start bit that is 11 bits on the wire for every byte.

#include <chrono>

namespace nv::sim {

inline constexpr unsigned kLineBaud = 19200;
inline constexpr unsigned kLineBitsPerByte = 11;
// 572.9 us a byte.
inline constexpr std::chrono::nanoseconds kLineByteTime{1'000'000'000ull * kLineBitsPerByte / kLineBaud};

} // namespace nv::sim
