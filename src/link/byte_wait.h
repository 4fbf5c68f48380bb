#pragma once
// The one wait for an answer from the unit, shared by the frame layer, the
// handshake and the reset text. Time is counted as the protocol counts it:
// `polls` intervals of `interval`, the window's events let through at the
// start of each, the wait given up at the end of the last. Within an
// interval the wait is on the link itself, so a byte is noticed the moment
// it lands instead of at the next interval.
//
// The last interval is a plain sleep: what arrives during it is not taken,
// as it never was when every interval was a sleep.

#include "common/ui_hooks.h"
#include "link/byte_link.h"

#include <chrono>

namespace nv {

// True once a byte is waiting on the link (the caller reads it); false after
// `polls` empty intervals.
bool awaitByte(ByteLink& link, UiHooks& hooks, std::chrono::milliseconds interval, int polls);

} // namespace nv
