#pragma once
// UI hooks for tests: keeps every box and status text in order, answers boxes
// from a script, and takes no real time for sleeps unless asked to.

#include "common/ui_hooks.h"

#include <algorithm>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace nv::test {

struct RecordedBox {
    std::string text;
    std::string caption;
    BoxIcon icon;
    BoxButtons buttons;
};

class RecordingUiHooks : public UiHooks {
public:
    std::vector<RecordedBox> boxes;
    std::vector<std::string> statusTexts;
    std::deque<BoxResult> answers;   // next answers; Ok/Yes when empty
    int progressMax = 0;
    int progressPosition = 0;
    long long sleptMs = 0;
    int eventPolls = 0;
    bool realSleep = false;          // sleep for real (needed when a device must answer)
    std::function<void()> onProcessEvents;
    std::function<void(int)> onSleep;   // told of every sleep, after it is counted

    void setStatusText(const std::string& text) override { statusTexts.push_back(text); }
    void setProgressMax(int maximum) override { progressMax = maximum; }
    void setProgressPosition(int position) override { progressPosition = position; }
    void advanceProgress(int by) override { progressPosition += by; }
    BoxResult showBox(const std::string& text, const std::string& caption, BoxIcon icon,
                      BoxButtons buttons) override;
    void processEvents() override {
        ++eventPolls;
        if (onProcessEvents) onProcessEvents();
    }
    void sleepMs(int milliseconds) override;

    std::vector<std::string> messageTexts() const {
        std::vector<std::string> out;
        for (const auto& b : boxes) out.push_back(b.text);
        return out;
    }
    std::string lastStatus() const { return statusTexts.empty() ? std::string() : statusTexts.back(); }
    bool sawMessage(const std::string& text) const {
        return std::any_of(boxes.begin(), boxes.end(), [&](const RecordedBox& b) { return b.text == text; });
    }
    bool sawStatus(const std::string& text) const {
        return std::find(statusTexts.begin(), statusTexts.end(), text) != statusTexts.end();
    }
};

} // namespace nv::test
