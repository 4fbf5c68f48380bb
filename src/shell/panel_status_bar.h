#pragma once
// A status bar split into fixed-width panels, the last one reaching to the
// right edge, or to a trailing panel of fixed width kept at the right edge. A panel is either text or owner-drawn: for an owner-drawn panel
// the bar hands the rectangle it is painting to whoever listens to
// drawPanel, which is how the progress bar finds its place.

#include <QStatusBar>
#include <QString>

#include <vector>

namespace nv {

class PanelStatusBar : public QStatusBar {
    Q_OBJECT

public:
    explicit PanelStatusBar(QWidget* parent = nullptr);

    void addPanel(int width, const QString& text, bool ownerDrawn);
    // A text panel at the right edge, after the others; at most one.
    void addTrailingPanel(int width, const QString& text);
    int panelCount() const { return static_cast<int>(m_panels.size()); }
    int panelWidth(int index) const;
    void setPanelWidth(int index, int width);
    QString panelText(int index) const;
    void setPanelText(int index, const QString& text);

    // The whole panel, and the inside handed to drawPanel.
    QRect panelRect(int index) const;
    QRect drawRect(int index) const;

signals:
    void drawPanel(int index, const QRect& rect);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Panel {
        int width;
        QString text;
        bool ownerDrawn;
        bool trailing = false;
    };
    int trailingWidth() const;
    bool valid(int index) const { return index >= 0 && index < panelCount(); }

    std::vector<Panel> m_panels;
};

} // namespace nv
