/*
 * Draws a fixed grid of text cells inside a sunken frame and lets the user pick one cell with the
 * mouse or the keys. Cell geometry is worked out from the contents rectangle each time it is
 * needed, so painting, hit-testing and repaint regions follow the widget's current size. The owner
 * can hook in through onSelectCell, called before the current cell moves, and through onDrawCell,
 * which replaces the default centred text for every cell that is painted.
 */
#include "synth/gui/string_grid.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

namespace nv {

namespace {

constexpr int kLineWidth = 1;  // the line under each row

} // namespace

StringGrid::StringGrid(int columns, int rows, int cellSize, QWidget* parent)
    : QFrame(parent),
      m_columns(columns),
      m_rows(rows),
      m_cellSize(cellSize),
      m_cells(static_cast<std::size_t>(columns * rows)) {
    setFrameStyle(QFrame::WinPanel | QFrame::Sunken);
    // StrongFocus lets the grid take keyboard focus by click and by Tab, and keyPressEvent needs
    // that focus.
    setFocusPolicy(Qt::StrongFocus);
    setBackgroundRole(QPalette::Base);
    setAutoFillBackground(true);
}

bool StringGrid::contains(int column, int row) const {
    return column >= 0 && column < m_columns && row >= 0 && row < m_rows;
}

std::size_t StringGrid::indexOf(int column, int row) const {
    // Cells are stored row by row: in a 4-column grid, cell (1, 2) is index 9.
    return static_cast<std::size_t>(row * m_columns + column);
}

QString StringGrid::cell(int column, int row) const {
    // Coordinates outside the grid give an empty string and leave the vector untouched.
    return contains(column, row) ? m_cells[indexOf(column, row)] : QString();
}

void StringGrid::setCell(int column, int row, const QString& text) {
    if (!contains(column, row)) return;
    // Repainted even when the text stays: painting is where the owner brings
    // what it shows beside the cell up to date.
    m_cells[indexOf(column, row)] = text;
    update(cellRect(column, row));
}

// The cells share the grid's inside between them, so they grow and shrink
// with the grid when the window is scaled; at the size the grid asks for,
// each is exactly the cell size it was made with.
QRect StringGrid::cellRect(int column, int row) const {
    const QRect area = contentsRect();
    // Each edge is worked out from its own boundary index, so the widths leave no gaps: 100 pixels
    // over 3 columns gives edges at 0, 33, 66 and 100.
    const int left = area.left() + column * area.width() / m_columns;
    const int right = area.left() + (column + 1) * area.width() / m_columns;
    const int top = area.top() + row * area.height() / m_rows;
    const int nextTop = area.top() + (row + 1) * area.height() / m_rows;
    // The last pixel row of each band is held back for the line under it. The height is clamped at
    // 0 so a very short grid gives empty rectangles rather than negative ones.
    return {left, top, right - left, std::max(nextTop - top - kLineWidth, 0)};
}

QPoint StringGrid::cellAt(const QPoint& point) const {
    const QRect area = contentsRect();
    const QPoint inside = point - area.topLeft();
    if (inside.x() < 0 || inside.y() < 0 || area.width() <= 0 || area.height() <= 0) return {-1, -1};
    // This reverses cellRect's division. A point past the right or bottom edge gives an index
    // equal to the count, which contains turns into (-1, -1).
    const int column = inside.x() * m_columns / area.width();
    const int row = inside.y() * m_rows / area.height();
    return contains(column, row) ? QPoint(column, row) : QPoint(-1, -1);
}

void StringGrid::selectCell(int column, int row) {
    if (!contains(column, row)) return;
    // The owner is told before the current cell changes, so during the callback the members still
    // name the previous cell. It is told even when the same cell is chosen again.
    if (onSelectCell) onSelectCell(column, row);
    // Both the old and the new cell are repainted, so each reflects the change.
    if (contains(m_currentColumn, m_currentRow)) update(cellRect(m_currentColumn, m_currentRow));
    m_currentColumn = column;
    m_currentRow = row;
    update(cellRect(column, row));
}

QSize StringGrid::sizeHint() const {
    const int frame = 2 * frameWidth();
    // Each row asks for one extra pixel for its line, which cellRect takes back off. For example,
    // 3 rows of 20 with a 2-pixel frame ask for 3 × 21 + 4 = 67.
    return {m_columns * m_cellSize + frame, m_rows * (m_cellSize + kLineWidth) + frame};
}

void StringGrid::paintEvent(QPaintEvent* event) {
    QFrame::paintEvent(event);
    QPainter painter(this);
    painter.setClipRect(contentsRect());
    painter.setPen(palette().color(QPalette::Mid));
    for (int row = 0; row < m_rows; ++row) {
        const QRect first = cellRect(0, row);
        // The line goes on the pixel just below the cell, the one cellRect held back.
        const int lineY = first.bottom() + kLineWidth;
        painter.drawLine(first.left(), lineY, cellRect(m_columns - 1, row).right(), lineY);
    }
    for (int row = 0; row < m_rows; ++row) {
        for (int column = 0; column < m_columns; ++column) {
            const QRect rect = cellRect(column, row);
            // Only cells that touch the damaged region are drawn, so an update from setCell
            // repaints a single cell.
            if (!event->region().intersects(rect)) continue;
            // save and restore keep pen or font changes made by onDrawCell from reaching the next
            // cell.
            painter.save();
            if (onDrawCell) {
                onDrawCell(painter, column, row, rect);
            } else {
                painter.setPen(palette().color(QPalette::Text));
                painter.drawText(rect, Qt::AlignHCenter | Qt::AlignTop, cell(column, row));
            }
            painter.restore();
        }
    }
}

void StringGrid::mousePressEvent(QMouseEvent* event) {
    QFrame::mousePressEvent(event);
    if (event->button() != Qt::LeftButton) return;
    const QPoint at = cellAt(event->position().toPoint());
    selectCell(at.x(), at.y());
}

void StringGrid::keyPressEvent(QKeyEvent* event) {
    // With no current cell the arrows do not move; clamping the start to 0 makes them select (0,
    // 0).
    int column = std::max(m_currentColumn, 0);
    int row = std::max(m_currentRow, 0);
    const bool none = !contains(m_currentColumn, m_currentRow);
    switch (event->key()) {
    case Qt::Key_Left: column -= none ? 0 : 1; break;
    case Qt::Key_Right: column += none ? 0 : 1; break;
    case Qt::Key_Up: row -= none ? 0 : 1; break;
    case Qt::Key_Down: row += none ? 0 : 1; break;
    case Qt::Key_Home: column = 0; break;
    case Qt::Key_End: column = m_columns - 1; break;
    // Keys the grid does not use go to QFrame, which passes them on to the parent.
    default: QFrame::keyPressEvent(event); return;
    }
    event->accept();
    // Clamping keeps the selection at the edge: Left in column 0 selects column 0 again, which
    // still calls onSelectCell.
    selectCell(std::clamp(column, 0, m_columns - 1), std::clamp(row, 0, m_rows - 1));
}

} // namespace nv
