// The window's scaling style over the classic Windows style the program
// draws with: marks drawn pixel by pixel grow whole, and the short scroll bar
// buttons of a one-line memo show their arrows.

#include "widgets/memo_edit.h"
#include "widgets/scaled_style.h"

#include <QCheckBox>
#include <QImage>
#include <QScrollBar>
#include <QStyleFactory>
#include <QStyleOption>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace nv::test {
namespace {

std::unique_ptr<ScaledStyle> classicStyle(double scale) {
    QStyle* classic = QStyleFactory::create(QStringLiteral("Windows"));
    EXPECT_NE(classic, nullptr);
    auto style = std::make_unique<ScaledStyle>(classic);
    style->setScale(scale);
    return style;
}

// The smallest rectangle holding every pixel of the colour inside the area.
QRect extentOf(const QImage& image, const QRect& area, const QColor& color) {
    QRect found;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixel(x, y) == color.rgb()) found |= QRect(x, y, 1, 1);
    return found;
}

// A checked box's tick, as drawn inside its indicator at the style's scale.
QRect tickOf(double scale) {
    const std::unique_ptr<ScaledStyle> style = classicStyle(scale);
    QWidget holder;
    auto* box = new QCheckBox(&holder);
    box->setChecked(true);
    box->resize(60, 40);
    style->applyTo(holder);
    QStyleOptionButton option;
    option.initFrom(box);
    const QRect indicator = style->subElementRect(QStyle::SE_CheckBoxIndicator, &option, box);
    const QImage image = box->grab().toImage();
    // Inside the indicator's sunken frame, whose shadow may share the colour.
    const int frame = static_cast<int>(2 * scale);
    return extentOf(image, indicator.adjusted(frame, frame, -frame, -frame), box->palette().color(QPalette::Text));
}

TEST(ScaledStyle, ACheckBoxsTickGrowsWithItsIndicator) {
    const QRect design = tickOf(1.0);
    ASSERT_TRUE(design.isValid()) << "no tick drawn at the design size";
    const QRect doubled = tickOf(2.0);
    EXPECT_GE(doubled.width(), design.width() * 3 / 2);
    EXPECT_GE(doubled.height(), design.height() * 3 / 2);
}

// As with any scroll bar of the style, the arrows are greyed while there is
// nothing to scroll.
struct ArrowCase {
    const char* text;
    QPalette::ColorRole colour;
};

TEST(ScaledStyle, AOneLineMemosScrollBarButtonsShowTheirArrows) {
    const ArrowCase cases[] = {{"", QPalette::Mid}, {"one\ntwo\nthree", QPalette::ButtonText}};
    for (const ArrowCase& c : cases) {
        SCOPED_TRACE(c.colour == QPalette::Mid ? "nothing to scroll" : "three lines");
        const std::unique_ptr<ScaledStyle> style = classicStyle(1.0);
        // A key row's memo at the design size.
        QWidget holder;
        auto* memo = new MemoEdit(&holder);
        memo->setGeometry(0, 0, 280, 22);
        memo->setText(QString::fromLatin1(c.text));
        style->applyTo(holder);
        holder.resize(280, 22);
        holder.show();
        QScrollBar* bar = memo->verticalScrollBar();
        ASSERT_LT(bar->height(), 2 * bar->width()) << "the buttons are squeezed";

        QStyleOptionSlider option;
        option.initFrom(bar);
        option.orientation = Qt::Vertical;
        const QImage image = bar->grab().toImage();
        const QColor arrow = option.palette.color(c.colour);  // in the bar's present colour group
        for (const QStyle::SubControl button : {QStyle::SC_ScrollBarSubLine, QStyle::SC_ScrollBarAddLine}) {
            const QRect area = style->subControlRect(QStyle::CC_ScrollBar, &option, button, bar);
            // Inside the button's bevel, whose shadow may share the colour.
            const QRect drawn = extentOf(image, area.adjusted(2, 2, -2, -2), arrow);
            EXPECT_GE(drawn.width(), 3) << "button " << button;
            EXPECT_GE(drawn.height(), 2) << "button " << button;
        }
    }
}

} // namespace
} // namespace nv::test
