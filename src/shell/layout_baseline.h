#pragma once
// The proportional re-layout: the window's size and every control's place,
// size and font as they were when the window was created, and the pass that
// scales them all to the window's present size.
//
// Every control is scaled from its own recorded values, never from its present
// ones, so resizing back and forth accumulates no rounding and returning to the
// first size gives back the first layout exactly.

#include <QFont>
#include <QPointer>
#include <QRect>
#include <QSize>

#include <optional>
#include <span>
#include <vector>

class QWidget;

namespace nv {

struct LayoutRatios {
    double rx = 1.0;
    double ry = 1.0;
};

// present / recorded for each direction; a recorded size of zero gives 1.
LayoutRatios layoutRatios(QSize recorded, QSize present);

// value × ratio, rounded toward zero (13 × 1.5 is 19).
int scaleTrunc(int value, double ratio);

// The scale of whatever keeps its shape: fonts, check boxes, arrows. It is
// the smaller ratio, so widening alone keeps them as they were.
double shapeRatio(LayoutRatios ratios);

int scaledFontSize(int recordedSize, LayoutRatios ratios);

class LayoutBaseline {
public:
    // Records the window's size and, in the window's own order, every control
    // placed on it: the contents of its groups and pages included, hidden ones
    // too; the parts Qt builds inside a control, the menu bar and other
    // windows (dialogs, pop-ups) left out.
    void record(const QWidget& window);

    bool recorded() const { return m_windowSize.isValid(); }
    QSize windowSize() const { return m_windowSize; }
    int componentCount() const { return static_cast<int>(m_components.size()); }
    // The recorded place of a control relative to its parent, if it was recorded.
    std::optional<QRect> recordedGeometry(const QWidget* control) const;

    // The smallest window size at which every recorded font still scales to
    // at least `legible` (or stays as it was, if it was smaller).
    QSize smallestSizeKeepingFonts(int legible) const;

    // Sets every recorded control from its recorded values. A control laid out
    // by its parent (a page of a page control), and the controls in
    // geometryByCaller, keep their place and only take the scaled font. A font
    // size that scales to nothing cannot be set, and the control keeps its font.
    void apply(LayoutRatios ratios, std::span<QWidget* const> geometryByCaller = {}) const;

private:
    struct Component {
        QPointer<QWidget> widget;
        QRect geometry;
        QFont font;
    };

    QSize m_windowSize;
    std::vector<Component> m_components;
};

} // namespace nv
