/*
 * Waits for an answer byte in counted intervals, keeping the window responsive.
 */
#include "link/byte_wait.h"

namespace nv {

bool awaitByte(ByteLink& link, UiHooks& hooks, std::chrono::milliseconds interval, int polls) {
    for (int emptyPolls = 0;;) {
        if (link.BytesWaiting() > 0) return true;
        hooks.processEvents();
        if (++emptyPolls >= polls) {
            // With polls 3, two intervals wait on the link and the third is this sleep; anything
            // arriving now is left for later.
            hooks.sleepMs(static_cast<int>(interval.count()));
            return false;
        }
        link.WaitForByte(interval);
    }
}

} // namespace nv
