#pragma once
// Where the units' progress and messages go: on a terminal one live bar per
// unit (step, bytes) kept at the bottom with messages scrolling above it;
// anywhere else plain lines, one per step and message. Safe to use from the
// threads that run several units at once.

#include <chrono>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

namespace nv::cli {

class ProgressBoard {
public:
    ProgressBoard(std::ostream& out, bool terminal);
    ~ProgressBoard();
    ProgressBoard(const ProgressBoard&) = delete;
    ProgressBoard& operator=(const ProgressBoard&) = delete;

    // One row per unit; label is the port as the user named it.
    int addRow(const std::string& label);
    void setStep(int row, const std::string& step);
    void setProgress(int row, int position, int maximum);
    // A message of the unit, printed above the bars.
    void message(int row, const std::string& text);
    // A line of no unit (a backup's file name, a warning).
    void note(const std::string& text);
    // The unit's last word in its row: "done", "FAILED: ...".
    void finish(int row, const std::string& result);
    // Leaves the bars as they are and the cursor below them.
    void close();

    bool terminal() const { return m_terminal; }

private:
    struct Row {
        std::string label;
        std::string step;
        int position = 0;
        int maximum = 0;
        std::string result;
    };
    std::string rowText(const Row& row) const;
    void eraseBars();
    void drawBars();
    void redraw(bool force);
    void checkOutput();

    std::ostream& m_out;
    bool m_terminal;
    std::mutex m_mutex;
    std::vector<Row> m_rows;
    int m_drawnRows = 0;
    std::size_t m_labelWidth = 0;
    std::chrono::steady_clock::time_point m_lastDraw{};
    bool m_closed = false;
};

} // namespace nv::cli
