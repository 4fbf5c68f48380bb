#pragma once
// The command line's side of UiHooks: the core's status texts and progress
// become the unit's row on the progress board, its message boxes lines on
// the error output. No box waits for an answer: a question is answered with
// its cautious button (Cancel, No). The boxes are held until the unit's
// operation ends: after a success they are printed, after a failure the one
// message that names what happened says it instead, so nothing is said twice.

#include "cli/progress_board.h"
#include "common/ui_hooks.h"

#include <string>
#include <vector>

namespace nv::cli {

class CliUiHooks : public UiHooks {
public:
    CliUiHooks(ProgressBoard& board, int row) : m_board(board), m_row(row) {}

    void setStatusText(const std::string& text) override;
    void setProgressMax(int maximum) override;
    void setProgressPosition(int position) override;
    void advanceProgress(int by) override;
    BoxResult showBox(const std::string& text, const std::string& caption, BoxIcon icon,
                      BoxButtons buttons) override;
    void processEvents() override {}
    void sleepMs(int milliseconds) override;

    // Prints the boxes held so far, and forgets them.
    void printBoxes();
    void dropBoxes() { m_boxes.clear(); }

    int row() const { return m_row; }
    ProgressBoard& board() { return m_board; }

private:
    ProgressBoard& m_board;
    int m_row;
    int m_maximum = 0;
    int m_position = 0;
    std::vector<std::string> m_boxes;
};

} // namespace nv::cli
