// Normal Mode and S29 Mode, and the proportional re-layout that scales every
// control and its font with the window.

#include "shell/tform1.h"

#include "shell/panel_status_bar.h"
#include "widgets/scaled_style.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QTabWidget>

// ------------------------------------------------------------------ modes

void TForm1::switchToS29Mode() {
    GroupBox3->hide();
    NormalMode1->setChecked(false);
    S29Mode1->setChecked(true);
    ToolBar1->hide();
    pacCapMsg->hide();
    lblFilename->show();
    m_programMode = ProgramMode::S29;
    File2->menuAction()->setVisible(true);
    File1->menuAction()->setVisible(false);
    Read1->setVisible(false);
    Page1->menuAction()->setVisible(false);
    StatusBar1->show();
    lblS29Mode->show();
    applyModeShortcuts();
}

void TForm1::NormalMode1Click() {
    GroupBox3->show();
    pacCapMsg->show();
    NormalMode1->setChecked(true);
    S29Mode1->setChecked(false);
    lblFilename->hide();
    m_programMode = ProgramMode::Normal;
    File2->menuAction()->setVisible(false);
    File1->menuAction()->setVisible(true);
    Read1->setVisible(true);
    Page1->menuAction()->setVisible(true);
    StatusBar1->show();
    ToolBar1->show();
    lblS29Mode->hide();
    applyModeShortcuts();
}

// Started with --s29: the two hidden items of the System menu are shown, so
// S29 Mode can be reached on purpose. The switch itself still goes through the
// password dialog, and nothing else changes.
void TForm1::showModeSwitches() {
    NormalMode1->setVisible(true);
    S29Mode1->setVisible(true);
}

// -------------------------------------------------------------- re-layout

void TForm1::recordLayoutBaseline() {
    m_layoutBaseline.record(*this);
    // Check boxes, list arrows and scroll bars are drawn by the style at its
    // own sizes; the window's own style scales them with the fonts.
    m_scaledStyle = new nv::ScaledStyle;
    m_scaledStyle->setParent(this);
    m_scaledStyle->applyTo(*this);
    setWindowState(Qt::WindowNoState);
    // Fonts shrink with the window; below this size the smallest would no
    // longer be legible.
    constexpr int kLegibleFontPixels = 9;
    setMinimumSize(m_layoutBaseline.smallestSizeKeepingFonts(kLegibleFontPixels));
}

void TForm1::FormResize() {
    if (!m_layoutBaseline.recorded()) return;
    // The ratios are those of the outer sizes, frame and caption included. A
    // window has no frame before it is first shown, so the frame is measured
    // now and counted on both sides.
    const QSize frame = frameGeometry().size() - geometry().size();
    const nv::LayoutRatios ratios = nv::layoutRatios(m_layoutBaseline.windowSize() + frame, size() + frame);

    // No control is hidden for the pass: hiding the pages would move the
    // keyboard focus out of a field being edited and run its leave rule at
    // every step of a drag, and would bring the pages back in S29 Mode. Not
    // painting until the pass is over spares the flicker just the same.
    setUpdatesEnabled(false);
    if (const double shape = nv::shapeRatio(ratios); shape != m_scaledStyle->scale()) {
        m_scaledStyle->setScale(shape);
        m_scaledStyle->announceChange(*this);
    }
    QWidget* const docked[] = {ToolBar1, StatusBar1};
    m_layoutBaseline.apply(ratios, docked);
    // The toolbar and the status bar stay docked along the top and the bottom
    // at the window's full width; only their height follows the window.
    if (const auto toolBar = m_layoutBaseline.recordedGeometry(ToolBar1))
        ToolBar1->setGeometry(0, 0, centralWidget()->width(), nv::scaleTrunc(toolBar->height(), ratios.ry));
    if (const auto statusBar = m_layoutBaseline.recordedGeometry(StatusBar1))
        StatusBar1->setFixedHeight(nv::scaleTrunc(statusBar->height(), ratios.ry));
    setUpdatesEnabled(true);
    // The progress bar was scaled like any control; the status bar's next
    // drawing puts it back on panel 0.
    StatusBar1->update();
}
