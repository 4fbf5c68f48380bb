/*
 * Paints a status bar as a row of sunken panels kept in one vector, each panel with a width, some
 * text, an owner-drawn flag and a trailing flag. Panels sit left to right in insertion order. The
 * last ordinary panel stretches to the bar's right edge, or up to the trailing panel. Every
 * geometry query recomputes from the widths, so a width change takes effect at the next paint.
 * Owner-drawn panels get only their frame here; the rest is left to the drawPanel signal.
 */
#include "shell/panel_status_bar.h"

#include <QPainter>
#include <QStyle>
#include <QStyleOption>

namespace nv {

// The size grip is turned off in the constructor.
PanelStatusBar::PanelStatusBar(QWidget* parent) : QStatusBar(parent) {
    setSizeGripEnabled(false);
}

void PanelStatusBar::addPanel(int width, const QString& text, bool ownerDrawn) {
    m_panels.push_back({width, text, ownerDrawn});
    update();
}

void PanelStatusBar::addTrailingPanel(int width, const QString& text) {
    m_panels.push_back({width, text, false, true});
    update();
}

int PanelStatusBar::trailingWidth() const {
    // The bar has a trailing panel only when the last panel pushed is one.
    return !m_panels.empty() && m_panels.back().trailing ? m_panels.back().width : 0;
}

int PanelStatusBar::panelWidth(int index) const {
    return valid(index) ? m_panels[static_cast<std::size_t>(index)].width : 0;
}

void PanelStatusBar::setPanelWidth(int index, int width) {
    if (!valid(index)) return;
    m_panels[static_cast<std::size_t>(index)].width = width;
    update();
}

QString PanelStatusBar::panelText(int index) const {
    return valid(index) ? m_panels[static_cast<std::size_t>(index)].text : QString();
}

void PanelStatusBar::setPanelText(int index, const QString& text) {
    if (!valid(index)) return;
    m_panels[static_cast<std::size_t>(index)].text = text;
    // Only this panel's rectangle is repainted, since a text change moves no other panel.
    update(panelRect(index));
}

QRect PanelStatusBar::panelRect(int index) const {
    if (!valid(index)) return {};
    int left = 0;
    for (int i = 0; i < index; ++i) left += m_panels[static_cast<std::size_t>(i)].width;
    const Panel& panel = m_panels[static_cast<std::size_t>(index)];
    // The trailing panel keeps its width against the right edge; its left is clamped to 0 when the
    // bar is narrower than the panel.
    if (panel.trailing) return {std::max(0, this->width() - panel.width), 0, panel.width, height()};
    // Widths 100 and 200, a trailing 150 and a bar 600 wide: the stretching index is 3 − 2 = 1,
    // and its width is 600 − 150 − 100 = 350.
    const int lastStretching = panelCount() - (trailingWidth() > 0 ? 2 : 1);
    const int width =
        index == lastStretching ? std::max(0, this->width() - trailingWidth() - left) : panel.width;
    return {left, 0, width, height()};
}

QRect PanelStatusBar::drawRect(int index) const {
    // The inside stays clear of the bevel: 1 pixel in on the left, 2 from the top and 2 on the
    // right.
    return panelRect(index).adjusted(1, 2, -2, 0);
}

void PanelStatusBar::paintEvent(QPaintEvent* /*event*/) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    for (int i = 0; i < panelCount(); ++i) {
        // Mid on the top and left and Light on the bottom and right make each panel look sunken.
        const QRect outer = panelRect(i).adjusted(0, 1, -1, -1);
        painter.setPen(palette().color(QPalette::Mid));
        painter.drawLine(outer.topLeft(), outer.topRight());
        painter.drawLine(outer.topLeft(), outer.bottomLeft());
        painter.setPen(palette().color(QPalette::Light));
        painter.drawLine(outer.bottomLeft(), outer.bottomRight());
        painter.drawLine(outer.topRight(), outer.bottomRight());
        const Panel& panel = m_panels[static_cast<std::size_t>(i)];
        if (panel.ownerDrawn) {
            // The signal is emitted while the bar is painting, so a listener gets the rectangle of
            // the present size.
            emit drawPanel(i, drawRect(i));
        } else {
            painter.setPen(palette().color(QPalette::WindowText));
            // A long file name gives up its middle, so its start and its end stay.
            const QString shown = panel.trailing
                                      ? fontMetrics().elidedText(panel.text, Qt::ElideMiddle, drawRect(i).width())
                                      : panel.text;
            painter.drawText(drawRect(i), Qt::AlignLeft | Qt::AlignVCenter, shown);
        }
    }
}

} // namespace nv
