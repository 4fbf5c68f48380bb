#pragma once
// A small owner-drawn grid of text cells: the cells share the grid's size
// (made for a given cell size, they scale with the grid), no scroll bars, no
// editing, lines between rows only. The owner paints every cell through
// onDrawCell and hears of a new current cell through onSelectCell before it
// becomes current, so the look and the selection rules stay the owner's.

#include <QFrame>
#include <QString>

#include <functional>
#include <vector>

class QPainter;

namespace nv {

class StringGrid : public QFrame {
    Q_OBJECT

public:
    StringGrid(int columns, int rows, int cellSize, QWidget* parent = nullptr);

    int columnCount() const { return m_columns; }
    int rowCount() const { return m_rows; }

    QString cell(int column, int row) const;
    // Repaints the cell, whether or not its text changes.
    void setCell(int column, int row, const QString& text);

    // The cell's place inside the grid, line excluded.
    QRect cellRect(int column, int row) const;
    // The cell under a point of the grid, or {-1, -1}.
    QPoint cellAt(const QPoint& point) const;

    int currentColumn() const { return m_currentColumn; }
    int currentRow() const { return m_currentRow; }
    // Makes a cell current as a click on it would; out-of-range cells are ignored.
    void selectCell(int column, int row);

    // The size that shows every cell at the size the grid was made for, with
    // the frame around them.
    QSize sizeHint() const override;

    std::function<void(QPainter& painter, int column, int row, const QRect& rect)> onDrawCell;
    std::function<void(int column, int row)> onSelectCell;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool contains(int column, int row) const;
    std::size_t indexOf(int column, int row) const;

    int m_columns;
    int m_rows;
    int m_cellSize;
    std::vector<QString> m_cells;
    int m_currentColumn = -1;
    int m_currentRow = -1;
};

} // namespace nv
