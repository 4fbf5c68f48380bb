#pragma once
// The device operations as the window wires them, with no window: over a
// byte link of the benchmark's choosing, with the tool's real sleeps, on an
// image of their own that starts as the tool's start-up image.

#include "link/block_transfer.h"
#include "link/connection.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

namespace nv::bench {

// Real sleeps, as the tool's; every box's text kept, in order, and answered OK.
class BenchHooks : public UiHooks {
public:
    std::vector<std::string> boxes;
    int sleptMs = 0;  // the tool's own pauses, which are no line time

    void setStatusText(const std::string&) override {}
    void setProgressMax(int) override {}
    void setProgressPosition(int) override {}
    void advanceProgress(int) override {}
    BoxResult showBox(const std::string& text, const std::string&, BoxIcon, BoxButtons) override {
        boxes.push_back(text);
        return BoxResult::Ok;
    }
    void processEvents() override {}
    void sleepMs(int milliseconds) override {
        sleptMs += milliseconds;
        std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
    }

    bool saw(const std::string& text) const { return std::find(boxes.begin(), boxes.end(), text) != boxes.end(); }
    std::string lastBox() const { return boxes.empty() ? std::string() : boxes.back(); }
};

class NoWindow : public DeviceWindow {
public:
    void setWriteEnabled(bool) override {}
    void setReadEnabled(bool) override {}
    void setResetEnabled(bool) override {}
    void setVersionCaption(const std::string&) override {}
    void closeMainWindow() override {}
    void refreshWindowFromImage() override {}
    int comPortIndex() const override { return 0; }   // COM1
};

struct BenchRig {
    explicit BenchRig(ByteLink& link) : frames(link, hooks) { image.buildStartupImage(); }

    UnitImage image;
    BenchHooks hooks;
    NoWindow window;
    FrameLayer frames;
    Connection connection{frames, image, window};
    BlockTransfer transfer{connection};
};

} // namespace nv::bench
