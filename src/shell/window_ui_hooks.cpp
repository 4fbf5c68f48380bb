#include "shell/window_ui_hooks.h"

#include "shell/panel_status_bar.h"
#include "common/prompter.h"

#include <QCoreApplication>
#include <QProgressBar>

#include <algorithm>
#include <chrono>
#include <thread>

namespace nv {

WindowUiHooks::WindowUiHooks(PanelStatusBar& statusBar, QProgressBar& progress, Prompter& prompter)
    : m_statusBar(statusBar), m_progress(progress), m_prompter(prompter),
      m_sleeper([](int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }),
      m_maximum(progress.maximum()) {}

void WindowUiHooks::setStatusText(const std::string& text) {
    if (!m_note.empty()) {
        m_statusUnderNote = text;
        return;
    }
    m_statusBar.setPanelText(1, QString::fromStdString(text));
}

void WindowUiHooks::setStandingNote(const std::string& note) {
    if (m_note.empty()) m_statusUnderNote = m_statusBar.panelText(1).toStdString();
    m_note = note;
    m_statusBar.setPanelText(1, QString::fromStdString(note.empty() ? m_statusUnderNote : note));
}

void WindowUiHooks::setProgressMax(int maximum) {
    // A bar whose range is empty (0..0) means "empty" to the operations that
    // set it, but Qt draws it as a busy animation; a range of one step shows
    // the same empty bar at position 0.
    m_maximum = std::max(maximum, 0);
    m_progress.setMaximum(std::max(maximum, 1));
    setProgressPosition(m_progress.value());
}

void WindowUiHooks::setProgressPosition(int position) {
    // The position stays within the range the operations set, so a bar of
    // maximum 0 stays empty whatever is sent while it is.
    m_progress.setValue(std::clamp(position, 0, m_maximum));
}

void WindowUiHooks::advanceProgress(int by) {
    // The bar stops at its maximum instead of refusing a value past it.
    const int from = std::max(0, m_progress.value());
    setProgressPosition(by > m_maximum - from ? m_maximum : from + by);
}

BoxResult WindowUiHooks::showBox(const std::string& text, const std::string& caption, BoxIcon icon,
                                 BoxButtons buttons) {
    return m_prompter.showBox(text, caption, icon, buttons);
}

void WindowUiHooks::processEvents() { QCoreApplication::processEvents(); }

void WindowUiHooks::sleepMs(int milliseconds) {
    if (milliseconds > 0) m_sleeper(milliseconds);
}

} // namespace nv
