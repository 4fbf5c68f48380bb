#include "widgets/scaled_style.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QPainter>
#include <QPolygon>
#include <QStyleOption>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace nv {

namespace {

// The classic Windows style draws a scroll bar button's arrow 4 pixels inside
// the button and, in the 9-pixel buttons of a bar squeezed into a one-line
// memo, leaves no room for it. A button shorter along its bar than across is
// such a squeezed one.
bool squeezedButton(const QStyleOption& option) {
    const bool horizontal = (option.state & QStyle::State_Horizontal) != 0;
    const QRect& r = option.rect;
    return horizontal ? r.width() < r.height() : r.height() < r.width();
}

enum class Pointing { Up, Down, Left, Right };

Pointing arrowOf(QStyle::ControlElement element, const QStyleOption& option) {
    const bool adds = element == QStyle::CE_ScrollBarAddLine;
    if ((option.state & QStyle::State_Horizontal) == 0) return adds ? Pointing::Down : Pointing::Up;
    const bool leftToRight = option.direction == Qt::LeftToRight;
    return adds == leftToRight ? Pointing::Right : Pointing::Left;
}

// A solid triangle as large as fits inside the button's 2-pixel bevel: as many
// rows as half the room across it, as wide as twice its rows less one, so its
// tip is one pixel.
QPolygon fittingArrow(const QRect& button, Pointing pointing) {
    const QRect inside = button.adjusted(2, 2, -2, -2);
    const bool vertical = pointing == Pointing::Up || pointing == Pointing::Down;
    const int along = vertical ? inside.height() : inside.width();
    const int across = vertical ? inside.width() : inside.height();
    const int depth = std::max(1, std::min((along + 1) / 2, (across + 1) / 2));
    const int half = depth - 1;
    const QPoint c = inside.center();
    // The tip sits half the depth beyond the centre, the base the rest behind.
    const int tipOffset = half / 2;
    const int baseOffset = half - tipOffset;
    QPolygon triangle;
    switch (pointing) {
    case Pointing::Up:
        triangle << QPoint(c.x(), c.y() - tipOffset) << QPoint(c.x() + half, c.y() + baseOffset)
                 << QPoint(c.x() - half, c.y() + baseOffset);
        break;
    case Pointing::Down:
        triangle << QPoint(c.x(), c.y() + tipOffset) << QPoint(c.x() + half, c.y() - baseOffset)
                 << QPoint(c.x() - half, c.y() - baseOffset);
        break;
    case Pointing::Left:
        triangle << QPoint(c.x() - tipOffset, c.y()) << QPoint(c.x() + baseOffset, c.y() - half)
                 << QPoint(c.x() + baseOffset, c.y() + half);
        break;
    case Pointing::Right:
        triangle << QPoint(c.x() + tipOffset, c.y()) << QPoint(c.x() - baseOffset, c.y() - half)
                 << QPoint(c.x() - baseOffset, c.y() + half);
        break;
    }
    return triangle;
}

// Drawn as the classic style draws its arrows: button text, or, disabled, a
// mid-grey arrow with a light one behind it one pixel down and right.
void drawFittingArrow(QPainter& painter, const QStyleOption& option, Pointing pointing) {
    QPolygon triangle = fittingArrow(option.rect, pointing);
    if ((option.state & QStyle::State_Sunken) != 0) triangle.translate(1, 1);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    auto fill = [&](const QColor& color, const QPolygon& shape) {
        painter.setPen(color);
        painter.setBrush(color);
        painter.drawPolygon(shape);
    };
    if ((option.state & QStyle::State_Enabled) != 0) {
        fill(option.palette.color(QPalette::ButtonText), triangle);
    } else {
        fill(option.palette.color(QPalette::Light), triangle.translated(1, 1));
        fill(option.palette.color(QPalette::Mid), triangle);
    }
    painter.restore();
}

} // namespace

ScaledStyle::ScaledStyle() : QProxyStyle(QApplication::style()->name()) {}

ScaledStyle::ScaledStyle(QStyle* base) : QProxyStyle(base) {}

int ScaledStyle::scaled(int designPixels) const {
    // Rounded toward zero, as the re-layout rounds every control.
    return static_cast<int>(std::trunc(designPixels * m_scale));
}

void ScaledStyle::applyTo(QWidget& window) {
    for (QWidget* control : window.findChildren<QWidget*>())
        if (control->window() == &window) control->setStyle(this);
}

void ScaledStyle::announceChange(QWidget& window) const {
    for (QWidget* control : window.findChildren<QWidget*>()) {
        if (control->style() != this) continue;
        QEvent changed(QEvent::StyleChange);
        QCoreApplication::sendEvent(control, &changed);
    }
}

int ScaledStyle::pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const {
    const int designPixels = QProxyStyle::pixelMetric(metric, option, widget);
    switch (metric) {
    case PM_IndicatorWidth:
    case PM_IndicatorHeight:
    case PM_ExclusiveIndicatorWidth:
    case PM_ExclusiveIndicatorHeight:
    case PM_CheckBoxLabelSpacing:
    case PM_RadioButtonLabelSpacing:
    case PM_ScrollBarExtent:
    case PM_ScrollBarSliderMin:
        return scaled(designPixels);
    default:
        return designPixels;
    }
}

QRect ScaledStyle::subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl part,
                                  const QWidget* widget) const {
    const QRect designRect = QProxyStyle::subControlRect(control, option, part, widget);
    if (control != CC_ComboBox || (part != SC_ComboBoxArrow && part != SC_ComboBoxEditField)) return designRect;
    // A style gives the arrow button a fixed width; it grows to the left, and
    // the text beside it gives way.
    const int arrowWidth = QProxyStyle::subControlRect(control, option, SC_ComboBoxArrow, widget).width();
    const int growth = scaled(arrowWidth) - arrowWidth;
    return part == SC_ComboBoxArrow ? designRect.adjusted(-growth, 0, 0, 0) : designRect.adjusted(0, 0, -growth, 0);
}

void ScaledStyle::drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                                const QWidget* widget) const {
    const bool indicator = element == PE_IndicatorCheckBox || element == PE_IndicatorRadioButton;
    if (!indicator || m_scale == 1.0 || option == nullptr) {
        QProxyStyle::drawPrimitive(element, option, painter, widget);
        return;
    }
    // Styles draw these marks pixel by pixel at their own size: drawn at that
    // size through a magnifying painter, they grow whole.
    auto drawMagnified = [&](auto designOption) {
        designOption.rect = QRect(0, 0, static_cast<int>(std::lround(option->rect.width() / m_scale)),
                                  static_cast<int>(std::lround(option->rect.height() / m_scale)));
        painter->save();
        painter->translate(option->rect.topLeft());
        painter->scale(m_scale, m_scale);
        QProxyStyle::drawPrimitive(element, &designOption, painter, widget);
        painter->restore();
    };
    if (const auto* button = qstyleoption_cast<const QStyleOptionButton*>(option))
        drawMagnified(*button);
    else
        drawMagnified(*option);
}

void ScaledStyle::drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                              const QWidget* widget) const {
    const bool lineButton = element == CE_ScrollBarAddLine || element == CE_ScrollBarSubLine;
    if (!lineButton || option == nullptr || !squeezedButton(*option)) {
        QProxyStyle::drawControl(element, option, painter, widget);
        return;
    }
    // The button as the base style draws it, but without its arrow, which in
    // a squeezed button is a speck or nothing; then an arrow that fits.
    const QRect baseArrow = option->rect.adjusted(4, 4, -4, -4);
    painter->save();
    if (baseArrow.isValid()) painter->setClipRegion(QRegion(option->rect).subtracted(baseArrow));
    QProxyStyle::drawControl(element, option, painter, widget);
    painter->restore();
    if (baseArrow.isValid()) painter->fillRect(baseArrow, option->palette.brush(QPalette::Button));
    drawFittingArrow(*painter, *option, arrowOf(element, *option));
}

int ScaledStyle::styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                           QStyleHintReturn* returnData) const {
    // Whether access keys are underlined depends on the Alt presses the
    // application's own style has seen; this style's base sees none.
    if (hint == SH_UnderlineShortcut && QApplication::style() != this)
        return QApplication::style()->styleHint(hint, option, widget, returnData);
    return QProxyStyle::styleHint(hint, option, widget, returnData);
}

} // namespace nv
