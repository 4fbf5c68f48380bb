#pragma once
// The window's side of nv::UiHooks: status panel 1, the progress bar PB1,
// boxes through the prompter, and waits that keep the window alive.

#include "common/ui_hooks.h"

#include <functional>
#include <string>

class QProgressBar;

namespace nv {

class PanelStatusBar;
class Prompter;

class WindowUiHooks : public UiHooks {
public:
    WindowUiHooks(PanelStatusBar& statusBar, QProgressBar& progress, Prompter& prompter);

    void setStatusText(const std::string& text) override;
    void setProgressMax(int maximum) override;
    void setProgressPosition(int position) override;
    void advanceProgress(int by) override;
    BoxResult showBox(const std::string& text, const std::string& caption, BoxIcon icon,
                      BoxButtons buttons) override;
    void processEvents() override;
    void sleepMs(int milliseconds) override;

    // A note that stands in status panel 1 over the operations' own texts
    // until it is taken back (an empty note); the last of those texts shows then.
    void setStandingNote(const std::string& note);

    // Replaces the real sleep, so tests can shorten or count waits.
    void setSleeper(std::function<void(int)> sleeper) { m_sleeper = std::move(sleeper); }

private:
    PanelStatusBar& m_statusBar;
    QProgressBar& m_progress;
    Prompter& m_prompter;
    std::function<void(int)> m_sleeper;
    std::string m_note;
    std::string m_statusUnderNote;
    // The maximum the operations set; the bar's own is at least 1.
    int m_maximum = 0;
};

} // namespace nv
