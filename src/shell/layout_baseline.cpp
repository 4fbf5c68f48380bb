#include "shell/layout_baseline.h"

#include <QFrame>
#include <QGroupBox>
#include <QLayout>
#include <QMainWindow>
#include <QMenuBar>
#include <QStackedWidget>
#include <QTabWidget>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace nv {

namespace {

// Controls that hold other controls of the window. Any other control's
// children are the parts Qt builds it from (a list's pop-up, a memo's scroll
// bars, a tab bar's arrows) and follow the control itself.
bool holdsControls(const QWidget& widget) {
    const QMetaObject* kind = widget.metaObject();
    return kind == &QWidget::staticMetaObject || kind == &QGroupBox::staticMetaObject ||
           kind == &QFrame::staticMetaObject || kind == &QTabWidget::staticMetaObject ||
           kind == &QStackedWidget::staticMetaObject;
}

// Qt names the inner parts of its controls "qt_...": the stack and tab bar of
// a page control, for one. They are no controls of the window.
bool isInnerPart(const QWidget& widget) { return widget.objectName().startsWith(QLatin1String("qt_")); }

bool laidOutByParent(const QWidget& widget) {
    const QWidget* parent = widget.parentWidget();
    return parent != nullptr && parent->layout() != nullptr && parent->layout()->indexOf(&widget) >= 0;
}

int fontSizeOf(const QFont& font) { return font.pixelSize() > 0 ? font.pixelSize() : font.pointSize(); }

void setFontSize(QFont& font, int size) {
    if (font.pixelSize() > 0)
        font.setPixelSize(size);
    else
        font.setPointSize(size);
}

} // namespace

LayoutRatios layoutRatios(QSize recorded, QSize present) {
    auto ratio = [](int now, int then) { return then > 0 ? static_cast<double>(now) / then : 1.0; };
    return {ratio(present.width(), recorded.width()), ratio(present.height(), recorded.height())};
}

int scaleTrunc(int value, double ratio) { return static_cast<int>(std::trunc(value * ratio)); }

double shapeRatio(LayoutRatios ratios) { return std::min(ratios.rx, ratios.ry); }

int scaledFontSize(int recordedSize, LayoutRatios ratios) { return scaleTrunc(recordedSize, shapeRatio(ratios)); }

void LayoutBaseline::record(const QWidget& window) {
    m_windowSize = window.size();
    m_components.clear();
    // A main window's client area is the window's own inside, no control on it.
    const auto* mainWindow = qobject_cast<const QMainWindow*>(&window);
    const QWidget* clientArea = mainWindow != nullptr ? mainWindow->centralWidget() : nullptr;
    // Depth first, each parent before its children: the order the window's
    // controls were created in.
    auto walk = [this, clientArea](const QWidget& parent, auto& self) -> void {
        for (QObject* child : parent.children()) {
            auto* widget = qobject_cast<QWidget*>(child);
            if (widget == nullptr || widget->isWindow() || qobject_cast<QMenuBar*>(widget) != nullptr) continue;
            if (!isInnerPart(*widget) && widget != clientArea)
                m_components.push_back({widget, widget->geometry(), widget->font()});
            if (holdsControls(*widget)) self(*widget, self);
        }
    };
    walk(window, walk);
}

std::optional<QRect> LayoutBaseline::recordedGeometry(const QWidget* control) const {
    const auto it = std::find_if(m_components.begin(), m_components.end(),
                                 [control](const Component& c) { return c.widget == control; });
    if (it == m_components.end()) return std::nullopt;
    return it->geometry;
}

QSize LayoutBaseline::smallestSizeKeepingFonts(int legible) const {
    int smallest = 0;
    for (const Component& c : m_components) {
        const int size = fontSizeOf(c.font);
        if (size > 0 && (smallest == 0 || size < smallest)) smallest = size;
    }
    if (smallest == 0 || !recorded()) return {};
    const int target = std::min(legible, smallest);
    // The outer ratio the re-layout uses, frame included, is never below the
    // ratio of the sizes without it, so a size found from the latter holds.
    auto shortest = [&](int recordedLength) {
        int length = recordedLength * target / smallest;
        while (length < recordedLength &&
               scaleTrunc(smallest, static_cast<double>(length) / recordedLength) < target)
            ++length;
        return length;
    };
    return {shortest(m_windowSize.width()), shortest(m_windowSize.height())};
}

void LayoutBaseline::apply(LayoutRatios ratios, std::span<QWidget* const> geometryByCaller) const {
    for (const Component& c : m_components) {
        QWidget* widget = c.widget.data();
        if (widget == nullptr) continue;
        const bool placedElsewhere =
            laidOutByParent(*widget) ||
            std::find(geometryByCaller.begin(), geometryByCaller.end(), widget) != geometryByCaller.end();
        if (!placedElsewhere) {
            const QRect& g = c.geometry;
            const QRect scaled(scaleTrunc(g.left(), ratios.rx), scaleTrunc(g.top(), ratios.ry),
                               scaleTrunc(g.width(), ratios.rx), scaleTrunc(g.height(), ratios.ry));
            if (widget->geometry() != scaled) widget->setGeometry(scaled);
        }
        const int size = scaledFontSize(fontSizeOf(c.font), ratios);
        if (size <= 0) continue;
        QFont font = c.font;
        setFontSize(font, size);
        if (widget->font() != font) widget->setFont(font);
    }
}

} // namespace nv
