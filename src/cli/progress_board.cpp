/*
 * Shows each unit's progress either as live bars redrawn with ANSI escapes on a terminal or as
 * plain lines elsewhere. Every public method takes m_mutex, and the private helpers assume it is
 * already held. On a terminal, each change erases the drawn block (m_drawnRows lines up), prints
 * any message line, then draws all rows again below it, so messages scroll above the bars. After
 * close, messages still print but no bars follow them.
 */
#include "cli/progress_board.h"

#include "cli/interrupts.h"

#include <algorithm>

namespace nv::cli {

namespace {

constexpr int kBarWidth = 24;
// Bars are redrawn at most this often while bytes move; steps and messages
// redraw at once.
constexpr auto kRedrawInterval = std::chrono::milliseconds(100);

// "  Writing  " becomes "Writing"; a text of only blanks becomes empty, which setStep ignores.
std::string trimmedStep(const std::string& text) {
    const auto first = text.find_first_not_of(' ');
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(' ') - first + 1);
}

} // namespace

ProgressBoard::ProgressBoard(std::ostream& out, bool terminal) : m_out(out), m_terminal(terminal) {}

ProgressBoard::~ProgressBoard() { close(); }

int ProgressBoard::addRow(const std::string& label) {
    std::lock_guard lock(m_mutex);
    m_rows.push_back({label, {}, 0, 0, {}});
    m_labelWidth = std::max(m_labelWidth, label.size());
    return static_cast<int>(m_rows.size()) - 1;
}

void ProgressBoard::setStep(int row, const std::string& step) {
    std::lock_guard lock(m_mutex);
    // at() throws std::out_of_range for a row number addRow never returned.
    Row& r = m_rows.at(static_cast<std::size_t>(row));
    const std::string text = trimmedStep(step);
    // " Ready" between the steps is no step of its own.
    if (text.empty() || text == "Ready") return;
    const bool same = text == r.step;
    r.step = text;
    if (!m_terminal) {
        // One line per step, however many blocks it takes.
        if (same) return;
        m_out << r.label << ": " << text << '\n' << std::flush;
        checkOutput();
        return;
    }
    redraw(true);
}

void ProgressBoard::setProgress(int row, int position, int maximum) {
    std::lock_guard lock(m_mutex);
    Row& r = m_rows.at(static_cast<std::size_t>(row));
    r.position = position;
    r.maximum = maximum;
    // Only the byte counts change here, so the redraw is skipped while the last draw is under
    // kRedrawInterval old.
    if (m_terminal) redraw(false);
}

void ProgressBoard::message(int row, const std::string& text) {
    std::lock_guard lock(m_mutex);
    const Row& r = m_rows.at(static_cast<std::size_t>(row));
    eraseBars();
    m_out << r.label << ": " << text << '\n';
    if (m_terminal && !m_closed) drawBars();
    m_out << std::flush;
    checkOutput();
}

void ProgressBoard::note(const std::string& text) {
    std::lock_guard lock(m_mutex);
    eraseBars();
    m_out << text << '\n';
    if (m_terminal && !m_closed) drawBars();
    m_out << std::flush;
    checkOutput();
}

void ProgressBoard::finish(int row, const std::string& result) {
    std::lock_guard lock(m_mutex);
    Row& r = m_rows.at(static_cast<std::size_t>(row));
    r.result = result;
    if (!m_terminal) {
        m_out << r.label << ": " << result << '\n' << std::flush;
        checkOutput();
        return;
    }
    redraw(true);
}

void ProgressBoard::checkOutput() {
    // A reader that went away: the units stop as after Ctrl+C, their records still written.
    if (m_out.bad()) noteOutputLost("error output");
}

void ProgressBoard::close() {
    std::lock_guard lock(m_mutex);
    if (m_closed) return;
    m_closed = true;
    // A final redraw shows each row's last state. Zeroing m_drawnRows afterwards keeps any later
    // eraseBars from moving the cursor back over those rows.
    if (m_terminal && m_drawnRows > 0) {
        eraseBars();
        drawBars();
    }
    m_drawnRows = 0;
    m_out << std::flush;
    checkOutput();
}

std::string ProgressBoard::rowText(const Row& row) const {
    std::string text = row.label;
    // Labels are padded to the longest label plus two blanks so the steps line up. A result
    // replaces both the step and the bar.
    text.resize(m_labelWidth + 2, ' ');
    if (!row.result.empty()) return text + row.result;
    std::string step = row.step;
    step.resize(16, ' ');
    text += step;
    if (row.maximum > 0) {
        const int position = std::clamp(row.position, 0, row.maximum);
        // The product is taken in long long so position times kBarWidth cannot overflow int.
        // Example: 512 of 2048 bytes fills 512*24/2048 = 6 cells of '#' and 18 blanks, followed by
        // "512/2048 bytes".
        const int filled = static_cast<int>(static_cast<long long>(position) * kBarWidth / row.maximum);
        text += '[' + std::string(static_cast<std::size_t>(filled), '#') +
                std::string(static_cast<std::size_t>(kBarWidth - filled), ' ') + "] " +
                std::to_string(position) + "/" + std::to_string(row.maximum) + " bytes";
    }
    return text;
}

void ProgressBoard::eraseBars() {
    if (!m_terminal || m_drawnRows == 0) return;
    // Up to the first bar, then clear to the end of the screen.
    m_out << "\x1b[" << m_drawnRows << "A\r\x1b[J";
    m_drawnRows = 0;
}

void ProgressBoard::drawBars() {
    for (const Row& r : m_rows) m_out << "\x1b[2K" << rowText(r) << '\n';
    m_drawnRows = static_cast<int>(m_rows.size());
    // Draws made through message and note also restart the redraw interval.
    m_lastDraw = std::chrono::steady_clock::now();
}

void ProgressBoard::redraw(bool force) {
    if (m_closed) return;
    if (!force && std::chrono::steady_clock::now() - m_lastDraw < kRedrawInterval) return;
    eraseBars();
    drawBars();
    m_out << std::flush;
    checkOutput();
}

} // namespace nv::cli
