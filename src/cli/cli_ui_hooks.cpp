#include "cli/cli_ui_hooks.h"

#include "link/block_transfer.h"

#include <chrono>
#include <thread>

namespace nv::cli {

void CliUiHooks::setStatusText(const std::string& text) {
    // The window's status after a failed Read speaks of the window; here the
    // failure's own line follows and says what was kept.
    m_board.setStep(m_row, text == msg::kReadFailedStatus ? std::string(" Read failed") : text);
}

void CliUiHooks::setProgressMax(int maximum) {
    m_maximum = maximum;
    m_board.setProgress(m_row, m_position, m_maximum);
}

void CliUiHooks::setProgressPosition(int position) {
    m_position = position;
    m_board.setProgress(m_row, m_position, m_maximum);
}

void CliUiHooks::advanceProgress(int by) {
    // A bar stops at its maximum, as the window's does.
    m_position = m_maximum > 0 && m_position + by > m_maximum ? m_maximum : m_position + by;
    m_board.setProgress(m_row, m_position, m_maximum);
}

BoxResult CliUiHooks::showBox(const std::string& text, const std::string& caption, BoxIcon, BoxButtons buttons) {
    std::string line = text;
    while (!line.empty() && (line.back() == '\n' || line.back() == ' ')) line.pop_back();
    if (caption != kAppTitle) line = caption + " " + line;
    m_boxes.push_back(line);
    switch (buttons) {
    case BoxButtons::Ok: return BoxResult::Ok;
    case BoxButtons::OkCancel:
    case BoxButtons::RetryCancel:
    case BoxButtons::SaveDiscardCancel: return BoxResult::Cancel;
    case BoxButtons::YesNo:
    case BoxButtons::YesNoDefaultNo: return BoxResult::No;
    }
    return BoxResult::Cancel;
}

void CliUiHooks::printBoxes() {
    for (const std::string& line : m_boxes) m_board.message(m_row, line);
    m_boxes.clear();
}

void CliUiHooks::sleepMs(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

} // namespace nv::cli
