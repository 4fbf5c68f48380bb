/*
 * Draws the toolbar's four icons in code. Each public function hands drawGlyph a painting routine,
 * which runs on a transparent 16 x 16 pixmap that is then wrapped in a QIcon. The transfer and
 * read glyphs share drawUnit and drawArrow, with the board on the side the arrow points toward.
 */
#include "shell/toolbar_glyphs.h"

#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QPolygon>

#include <functional>

namespace nv {

namespace {

QIcon drawGlyph(const std::function<void(QPainter&)>& draw) {
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    draw(painter);
    // The painter is ended before the pixmap is wrapped, so all drawing is done on it first.
    painter.end();
    return QIcon(pixmap);
}

// A small board with pins: the unit the data goes to or comes from.
void drawUnit(QPainter& p, int left) {
    p.setPen(QColor(40, 40, 40));
    p.setBrush(QColor(60, 110, 60));
    p.drawRect(left, 4, 6, 8);
    // Pins at y 5, 8 and 11, three a side, each two pixels long just outside the 6-wide body.
    for (int y = 5; y <= 11; y += 3) {
        p.drawLine(left - 1, y, left - 2, y);
        p.drawLine(left + 7, y, left + 8, y);
    }
}

void drawArrow(QPainter& p, int fromX, int toX, int y, const QColor& color) {
    p.setPen(QPen(color, 2));
    p.drawLine(fromX, y, toX, y);
    // dir points back from the tip: for an arrow from 0 to 6, dir is -1, so the head's base stands
    // at x 5 and its point at x 9, three pixels past the line's end.
    const int dir = toX > fromX ? -1 : 1;
    p.setPen(Qt::NoPen);
    p.setBrush(color);
    p.drawPolygon(QPolygon({QPoint(toX + dir, y - 4), QPoint(toX + dir, y + 4), QPoint(toX - 3 * dir, y)}));
}

} // namespace

QIcon openFileGlyph() {
    return drawGlyph([](QPainter& p) {
        p.setPen(QColor(120, 90, 20));
        p.setBrush(QColor(230, 190, 80));
        p.drawRect(1, 4, 13, 10);
        p.drawRect(1, 2, 5, 2);
        p.setBrush(QColor(250, 220, 120));
        p.drawPolygon(QPolygon({QPoint(3, 7), QPoint(15, 7), QPoint(13, 14), QPoint(1, 14)}));
    });
}

QIcon saveFileGlyph() {
    return drawGlyph([](QPainter& p) {
        p.setPen(QColor(20, 30, 80));
        p.setBrush(QColor(50, 70, 160));
        p.drawRect(1, 1, 13, 13);
        p.setBrush(QColor(235, 235, 235));
        p.drawRect(4, 1, 7, 5);
        p.setBrush(QColor(200, 200, 200));
        p.drawRect(3, 9, 9, 5);
        p.fillRect(8, 2, 2, 3, QColor(50, 70, 160));
    });
}

QIcon transferDataGlyph() {
    return drawGlyph([](QPainter& p) {
        drawUnit(p, 9);
        drawArrow(p, 0, 6, 8, QColor(200, 40, 30));
    });
}

QIcon readDataGlyph() {
    return drawGlyph([](QPainter& p) {
        drawUnit(p, 2);
        drawArrow(p, 15, 10, 8, QColor(30, 120, 200));
    });
}

} // namespace nv
