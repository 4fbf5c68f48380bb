// The proportional re-layout: every control scaled from its own recorded
// place and font by the window's outer size, fonts by the smaller ratio, the
// docked bars at full width, and nothing else disturbed.

#include "synth/gui/system_page_editor.h"
#include "shell/key_pages.h"
#include "shell/layout_baseline.h"
#include "shell/panel_status_bar.h"
#include "synth/gui/string_grid.h"
#include "named_control.h"
#include "window_fixture.h"

#include "widgets/memo_edit.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QProgressBar>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOption>
#include <QTabWidget>

#include <cstdlib>
#include <functional>
#include <map>
#include <string>

namespace nv::test {
namespace {

TEST(LayoutArithmetic, ScalesTowardZeroAndFontsFollowTheSmallerRatio) {
    struct Row {
        int value;
        double ratio;
        int scaled;
    };
    const Row rows[] = {{13, 1.5, 19}, {9, 2.0, 18}, {74, 1.5, 111}, {67, 1.5, 100},
                        {5, 0.5, 2},   {1, 0.999, 0}, {645, 1.0, 645}};
    for (const Row& row : rows) EXPECT_EQ(scaleTrunc(row.value, row.ratio), row.scaled) << row.value << " × " << row.ratio;

    EXPECT_EQ(scaledFontSize(13, {1.5, 1.0}), 13);
    EXPECT_EQ(scaledFontSize(9, {2.0, 2.0}), 18);
    EXPECT_EQ(scaledFontSize(15, {0.5, 2.0}), 7);

    // Each ratio is the new outer size over the design outer size on its own axis: 1626 / 813 =
    // 2.0.
    const LayoutRatios doubled = layoutRatios(QSize(813, 645), QSize(1626, 1290));
    EXPECT_EQ(doubled.rx, 2.0);
    EXPECT_EQ(doubled.ry, 2.0);
    // A zero design size gives 1.0 on both axes instead of a division by zero.
    const LayoutRatios none = layoutRatios(QSize(0, 0), QSize(100, 100));
    EXPECT_EQ(none.rx, 1.0);
    EXPECT_EQ(none.ry, 1.0);
}

// Geometry and font size are compared as one value, so a restore check covers both at once.
struct Placed {
    QRect geometry;
    int fontSize;
    bool operator==(const Placed&) const = default;
};

// A font set in pixels reports a point size of -1, and one set in points reports a pixel size of
// -1, so whichever is positive is taken.
int fontSizeOf(const QWidget& w) { return w.font().pixelSize() > 0 ? w.font().pixelSize() : w.font().pointSize(); }

class Relayout : public WindowFixture {
protected:
    // Every control the re-layout looks after, as it stands now.
    std::map<QWidget*, Placed> placed() const {
        // Widgets without a recorded geometry are skipped, so the map holds only what the
        // re-layout scales.
        std::map<QWidget*, Placed> all;
        for (QWidget* w : window->findChildren<QWidget*>())
            if (window->layoutBaseline().recordedGeometry(w)) all[w] = {w->geometry(), fontSizeOf(*w)};
        return all;
    }
    // The window's outer size (frame included) at creation.
    QSize designOuter() const { return window->layoutBaseline().windowSize() + frame(); }
    // Outer size minus client size is the frame. designOuter adds the frame to the baseline's
    // client size, so tests can state outer sizes just as the ratios use them.
    QSize frame() const { return window->frameGeometry().size() - window->size(); }
    // Resizes so the outer size becomes the given one, and waits for the pass.
    void resizeOuter(QSize outer) {
        // resize sets the client size, so the frame is taken off first. QTRY_COMPARE spins the
        // event loop until the window reports that size, and processEvents then handles whatever
        // is still pending before the test reads any geometry.
        window->resize(outer - frame());
        QTRY_COMPARE(window->size(), outer - frame());
        QApplication::processEvents();
    }
    // These controls are not simply multiplied: the docked tool bar and status bar, PB1 on the
    // status bar, and each tab page, whose parent is the tab widget's internal stacked widget.
    // Only their geometry is exempt; their fonts are still checked.
    bool scaledByParentOrDocked(const QWidget* w) const {
        return w == named<QWidget>(*window, "ToolBar1") || w == named<nv::PanelStatusBar>(*window, "StatusBar1") ||
               w == named<QProgressBar>(*window, "PB1") ||
               w->parentWidget()->objectName() == QLatin1String("qt_tabwidget_stackedwidget");
    }
};

TEST_F(Relayout, DoublingTheWindowDoublesEveryControlAndFont) {
    const std::map<QWidget*, Placed> design = placed();
    ASSERT_GT(design.size(), 200u);  // the System page's controls are in too
    // Doubling the outer size makes rx = ry = 2.0 exactly, so no value is truncated and each one
    // must be exactly twice its design value.
    resizeOuter(designOuter() * 2);

    struct Row {
        const char* name;
        QRect geometry;
        int fontSize;
    };
    // Fixed numbers anchor the relative check below. edtAddr1 sits at 74,50,67,26 with 15 px at
    // design and must become 148,100,134,52 with 30; grpFreq goes from 13 px to 26.
    const Row rows[] = {
        {"edtAddr1", {148, 100, 134, 52}, 30},
        {"grpFreq", {10, 10, 1550, 680}, 26},
        {"GroupBox3", {10, 176, 1580, 100}, 22},
        {"pacCapMsg", {10, 282, 1582, 850}, 30},
        {"lblFilename", {20, 200, 1560, 40}, 30},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        auto* w = control(row.name);
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->geometry(), row.geometry);
        EXPECT_EQ(fontSizeOf(*w), row.fontSize);
    }
    // Every recorded control's font must double exactly. Its geometry must also double exactly,
    // unless the control is placed by its parent or is docked.
    for (const auto& [w, was] : design) {
        SCOPED_TRACE(w->objectName().toStdString() + " " + w->metaObject()->className());
        if (!scaledByParentOrDocked(w)) {
            const QRect& g = was.geometry;
            EXPECT_EQ(w->geometry(), QRect(g.left() * 2, g.top() * 2, g.width() * 2, g.height() * 2));
        }
        EXPECT_EQ(fontSizeOf(*w), was.fontSize * 2);
    }
}

TEST_F(Relayout, WideningAloneMovesAndWidensButKeepsEveryFont) {
    const std::map<QWidget*, Placed> design = placed();
    const QSize outer = designOuter();
    // Only the width grows, by 3/2 in integer arithmetic, so rx is 1.5 or just under it for an odd
    // width. ry stays 1.0, and since the font ratio is the smaller one, every font keeps its size.
    resizeOuter(QSize(outer.width() * 3 / 2, outer.height()));
    const double rx = static_cast<double>(outer.width() * 3 / 2) / outer.width();

    QLineEdit* field = window->keyPages().edtAddr[0];
    ASSERT_NE(field, nullptr);
    // x and width (74 and 67 at design) go through the same truncating helper with rx. y = 50 and
    // height = 26 stay put because ry is 1.
    EXPECT_EQ(field->geometry(), QRect(scaleTrunc(74, rx), 50, scaleTrunc(67, rx), 26));
    for (const auto& [w, was] : design) EXPECT_EQ(fontSizeOf(*w), was.fontSize) << w->objectName().toStdString();
}

TEST_F(Relayout, ScalingByOneAndAHalfTruncatesFontSizes) {
    const QSize outer = designOuter();
    // Whole sizes on both sides, so both ratios come out at exactly 1.5 or just above.
    resizeOuter(QSize((outer.width() * 3 + 1) / 2, (outer.height() * 3 + 1) / 2));
    QLineEdit* field = window->keyPages().edtAddr[0];
    QComboBox* funBit = window->keyPages().cboFunBit[0];
    ASSERT_NE(field, nullptr);
    ASSERT_NE(funBit, nullptr);
    EXPECT_EQ(fontSizeOf(*named<QGroupBox>(*window, "grpFreq")), 19);  // 13 px
    EXPECT_EQ(fontSizeOf(*field), 22);            // 15 px
    EXPECT_EQ(fontSizeOf(*funBit), 18);           // 12 px
}

TEST_F(Relayout, ReturningToTheDesignSizeRestoresEveryControlExactly) {
    const std::map<QWidget*, Placed> design = placed();
    const QSize outer = designOuter();
    // minimumSize is a client size, so the frame is added to make it an outer size.
    const QSize smallest = window->minimumSize() + frame();
    // Goes through doubled, smallest, an odd size (+37, +11) that forces truncation, and back.
    // Exact equality at the end holds only when each pass scales from the recorded design values
    // rather than from the current ones.
    for (const QSize size : {QSize(outer.width() * 2, outer.height() * 2), smallest,
                             QSize(outer.width() + 37, outer.height() + 11), outer})
        resizeOuter(size);
    const std::map<QWidget*, Placed> after = placed();
    for (const auto& [w, was] : design) {
        if (w == named<QProgressBar>(*window, "PB1")) continue;  // sits on the status bar, placed by its drawing
        EXPECT_EQ(after.at(w), was) << w->objectName().toStdString() << " " << w->metaObject()->className();
    }
}

// The parts the style draws at its own size: a check box's indicator, a
// list's arrow button, a memo's scroll bar, each as the control's style
// places it now.
int indicatorWidth(const QCheckBox& box) {
    // initFrom copies the box's state, rectangle, palette and font metrics into the option, so the
    // style measures the indicator as it would paint it now.
    QStyleOptionButton option;
    option.initFrom(&box);
    return box.style()->subElementRect(QStyle::SE_CheckBoxIndicator, &option, &box).width();
}

int arrowButtonWidth(const QComboBox& list) {
    QStyleOptionComboBox option;
    option.initFrom(&list);
    option.subControls = QStyle::SC_All;
    return list.style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, &list).width();
}

int scrollBarWidth(const MemoEdit& memo) { return memo.verticalScrollBar()->width(); }

TEST_F(Relayout, CheckBoxesListArrowsAndScrollBarsScaleWithTheFonts) {
    struct Row {
        const char* name;
        std::function<int()> width;
    };
    const Row rows[] = {
        {"chkCan1", [&] { return indicatorWidth(*control<QCheckBox>("chkCan1")); }},
        {"chkCtl1", [&] { return indicatorWidth(*control<QCheckBox>("chkCtl1")); }},
        {"cboType1", [&] { return arrowButtonWidth(*control<QComboBox>("cboType1")); }},
        {"cboBaud", [&] { return arrowButtonWidth(*control<QComboBox>("cboBaud")); }},
        {"memCanMsg1", [&] { return scrollBarWidth(*control<MemoEdit>("memCanMsg1")); }},
    };
    // Widths are measured at design size first. Each lambda looks the control up again, so the
    // same row yields the current width after every resize.
    std::map<std::string, int> design;
    for (const Row& row : rows) design[row.name] = row.width();

    resizeOuter(designOuter() * 2);
    // Both ratios doubled means the fonts double, and these style-drawn parts are expected to be
    // exactly twice as wide.
    for (const Row& row : rows) EXPECT_EQ(row.width(), design[row.name] * 2) << row.name;

    // Widening alone keeps the fonts, and these parts with them.
    const QSize outer = designOuter();
    resizeOuter(QSize(outer.width() * 2, outer.height()));
    for (const Row& row : rows) EXPECT_EQ(row.width(), design[row.name]) << row.name;

    resizeOuter(outer);
    for (const Row& row : rows) EXPECT_EQ(row.width(), design[row.name]) << row.name;
}

TEST_F(Relayout, TheBitGridsCellsScaleWithTheWindowAndStayBesideTheirRowCaptions) {
    auto* grid = control<StringGrid>("StringGrid1");
    ASSERT_NE(grid, nullptr);
    // At design each cell is 16 × 16. Columns are 16 apart and rows 17 apart, a one-pixel line
    // below each row, so cell (23, 7) starts 23 × 16 = 368 right and 7 × 17 = 119 down from the
    // contents' corner.
    EXPECT_EQ(grid->cellRect(0, 0).size(), QSize(16, 16));
    EXPECT_EQ(grid->cellRect(23, 7), QRect(grid->contentsRect().left() + 23 * 16, grid->contentsRect().top() + 7 * 17, 16, 16));

    resizeOuter(designOuter() * 2);
    const QRect inside = grid->contentsRect();
    // After doubling, a cell must be at least 31 px, not necessarily 32. The last column ends
    // flush with the right edge, and only one line is left under the last row.
    EXPECT_GE(grid->cellRect(0, 0).width(), 31);
    EXPECT_GE(grid->cellRect(0, 0).height(), 31);
    EXPECT_EQ(grid->cellRect(23, 7).right(), inside.right()) << "the cells fill the grid";
    EXPECT_EQ(grid->cellRect(23, 7).bottom() + 1, inside.bottom()) << "only the last row's line below";
    // cellAt inverts cellRect: the centre of cell (17, 5) maps back to column 17, row 5.
    EXPECT_EQ(grid->cellAt(grid->cellRect(17, 5).center()), QPoint(17, 5));
    // Each caption lblReg0 to lblReg7 must stay within 3 px vertically of its row's first cell.
    // The cell is shifted by the grid's position into the parent's coordinates before comparing.
    for (int row = 0; row < 8; ++row) {
        auto* caption = control(("lblReg" + std::to_string(row)).c_str());
        const QRect cell = grid->cellRect(0, row).translated(grid->pos());
        EXPECT_LE(std::abs(caption->geometry().center().y() - cell.center().y()), 3) << row;
    }
}

TEST_F(Relayout, TheWindowShrinksNoFurtherThanKeepsEveryFontLegible) {
    const QSize design = window->layoutBaseline().windowSize();
    const QSize smallest = window->minimumSize();
    // On each axis the minimum lies strictly between half and the full design size, so the window
    // can shrink but never reach a ratio of 0.5.
    EXPECT_GT(smallest.width(), design.width() / 2);
    EXPECT_LT(smallest.width(), design.width());
    EXPECT_GT(smallest.height(), design.height() / 2);
    EXPECT_LT(smallest.height(), design.height());

    // A request far below the minimum leaves the window at exactly minimumSize, and at that size
    // every recorded font must be 9 or more.
    window->resize(100, 80);
    QTRY_COMPARE(window->size(), smallest);
    QApplication::processEvents();
    for (const auto& [w, now] : placed())
        EXPECT_GE(now.fontSize, 9) << w->objectName().toStdString() << " " << w->metaObject()->className();
}

TEST_F(Relayout, ToolbarAndStatusBarStayDockedAndTheProgressBarReturnsToPanelZero) {
    QTRY_VERIFY(named<QProgressBar>(*window, "PB1")->isVisible());
    resizeOuter(designOuter() * 2);
    QWidget* client = window->centralWidget();
    // Docked bars are not multiplied: the tool bar spans the central widget at 54 px high, and the
    // status bar spans the whole window at 38 px with its bottom on the window's bottom.
    EXPECT_EQ(named<QWidget>(*window, "ToolBar1")->geometry(), QRect(0, 0, client->width(), 54));
    PanelStatusBar* bar = named<nv::PanelStatusBar>(*window, "StatusBar1");
    QTRY_COMPARE(bar->geometry().bottom(), window->rect().bottom());
    EXPECT_EQ(bar->width(), window->width());
    EXPECT_EQ(bar->height(), 38);

    // Panel rectangles come from drawing, so repaint comes first. PB1 must then sit on panel 0, at
    // the panel's left and full height, 370 px wide.
    bar->repaint();
    const QRect panel = bar->drawRect(0);
    EXPECT_EQ(named<QProgressBar>(*window, "PB1")->parentWidget(), bar);
    EXPECT_EQ(named<QProgressBar>(*window, "PB1")->geometry(), QRect(panel.left(), panel.top(), 370, panel.height()));
}

TEST_F(Relayout, AResizeLeavesTheFieldBeingEditedAlone) {
    QLineEdit* field = window->keyPages().edtAddr[0];
    ASSERT_NE(field, nullptr);
    field->setFocus(Qt::MouseFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), field);
    QTest::keyClicks(field, QStringLiteral("7"));  // not yet checked: it would be refused
    resizeOuter(designOuter() * 2);
    // The resize must not move the focus, take the text or show a box. No box means the pending
    // "7", which would be refused, was never checked.
    EXPECT_EQ(QApplication::focusWidget(), field);
    EXPECT_EQ(field->text().toStdString(), "7");
    EXPECT_TRUE(prompter.boxes.empty());
    EXPECT_TRUE(named<QTabWidget>(*window, "pacCapMsg")->isVisible());
    // Checked with isVisibleTo against TabSheet4, since that page need not be the current one; the
    // group only has to be unhidden within it.
    EXPECT_TRUE(named<QGroupBox>(*window, "grpFreq")->isVisibleTo(named<QWidget>(*window, "TabSheet4")));
}

TEST_F(Relayout, InS29ModeThePagesStayHiddenAndComeBackScaledInNormalMode) {
    // The resize happens while the pages are hidden. Switching back must both show them and give
    // the same doubled geometry as a resize made in Normal Mode.
    window->switchToS29Mode();
    resizeOuter(designOuter() * 2);
    EXPECT_FALSE(named<QTabWidget>(*window, "pacCapMsg")->isVisible());
    EXPECT_FALSE(named<QGroupBox>(*window, "GroupBox3")->isVisible());
    trigger(*window, "NormalMode1");
    EXPECT_TRUE(named<QTabWidget>(*window, "pacCapMsg")->isVisible());
    EXPECT_EQ(named<QTabWidget>(*window, "pacCapMsg")->geometry(), QRect(10, 282, 1582, 850));
}

} // namespace
} // namespace nv::test
