#pragma once
// The window's style at its present scale: the parts a style draws at a fixed
// size (check box indicators, a list's drop-down arrow button, scroll bars)
// grow and shrink with the window as its controls and fonts do. At scale 1
// every size and every pixel is the base style's own, with one exception: a
// scroll bar button too short for the base style's arrow still shows one.

#include <QProxyStyle>

class QWidget;

namespace nv {

class ScaledStyle : public QProxyStyle {
    Q_OBJECT

public:
    // Over a style of the application style's kind.
    ScaledStyle();
    // Over the given style, which the new style owns.
    explicit ScaledStyle(QStyle* base);

    double scale() const { return m_scale; }
    void setScale(double scale) { m_scale = scale; }

    // Gives every control inside the window (not the window itself, nor other
    // windows such as pop-ups and dialogs) this style.
    void applyTo(QWidget& window);
    // Tells every control that has this style that its sizes changed, after
    // setScale.
    void announceChange(QWidget& window) const;

    int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                    const QWidget* widget = nullptr) const override;
    QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl part,
                         const QWidget* widget = nullptr) const override;
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget = nullptr) const override;
    void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
    int styleHint(StyleHint hint, const QStyleOption* option = nullptr, const QWidget* widget = nullptr,
                  QStyleHintReturn* returnData = nullptr) const override;

private:
    int scaled(int designPixels) const;

    double m_scale = 1.0;
};

} // namespace nv
