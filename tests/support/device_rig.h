#pragma once
// Test helpers for the device operations: UI hooks whose waits are shortened
// (the simulated unit answers in real time, but a silent one times out
// quickly), a window recorder, and a ports folder whose COM entries lead
// wherever a test wants.

#include "link/device_window.h"
#include "support/recording_ui_hooks.h"
#include "support/temp_folder.h"

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <random>
#include <string>
#include <thread>

namespace nv::test {

// Every wait takes 1/divisor of the time asked, and at least 2 ms, so that a
// poll loop of 101 waits still gives the simulated unit (a thread of its own
// on a busy machine) a fair 200 ms to answer.
class QuickSleepHooks : public RecordingUiHooks {
public:
    explicit QuickSleepHooks(int divisor = 25) : m_divisor(divisor) {}
    static void shortSleep(int milliseconds, int divisor = 25) {
        std::this_thread::sleep_for(std::chrono::milliseconds(std::max(2, milliseconds / divisor)));
    }
    void sleepMs(int milliseconds) override {
        sleptMs += milliseconds;
        shortSleep(milliseconds, m_divisor);
    }

private:
    int m_divisor;
};

class RecordingDeviceWindow : public DeviceWindow {
public:
    std::optional<bool> writeEnabled;
    std::optional<bool> readEnabled;
    std::optional<bool> resetEnabled;
    std::optional<std::string> versionCaption;
    bool closed = false;
    int refreshes = 0;
    int portIndex = 0;
    std::function<void()> onRefresh;  // told of every refresh, after it is counted

    void setWriteEnabled(bool enabled) override { writeEnabled = enabled; }
    void setReadEnabled(bool enabled) override { readEnabled = enabled; }
    void setResetEnabled(bool enabled) override { resetEnabled = enabled; }
    void setVersionCaption(const std::string& caption) override { versionCaption = caption; }
    void closeMainWindow() override { closed = true; }
    void refreshWindowFromImage() override {
        ++refreshes;
        if (onRefresh) onRefresh();
    }
    int comPortIndex() const override { return portIndex; }
};

} // namespace nv::test
