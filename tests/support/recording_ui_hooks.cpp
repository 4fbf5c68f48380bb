/*
 * Logs every box and sleep a tested operation asks for. showBox records the box, then answers from
 * the scripted queue, and sleepMs adds to the tally before any real wait or callback.
 */
#include "support/recording_ui_hooks.h"

#include <chrono>
#include <thread>

namespace nv::test {

BoxResult RecordingUiHooks::showBox(const std::string& text, const std::string& caption,
                                    BoxIcon icon, BoxButtons buttons) {
    boxes.push_back({text, caption, icon, buttons});
    if (!answers.empty()) {
        const BoxResult r = answers.front();
        answers.pop_front();
        return r;
    }
    // Unscripted boxes get No for a default-No question, Yes for other questions and Ok otherwise.
    if (buttons == BoxButtons::YesNoDefaultNo) return BoxResult::No;  // as Enter answers
    return buttons == BoxButtons::YesNo ? BoxResult::Yes : BoxResult::Ok;
}

void RecordingUiHooks::sleepMs(int milliseconds) {
    sleptMs += milliseconds;
    if (realSleep) std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    if (onSleep) onSleep(milliseconds);
}

} // namespace nv::test
