/*
 * Builds the System page's widgets at fixed pixel positions and hands back pointers to the ones
 * the editor works with, gathered in a SystemPageControls. buildSystemPage creates the groups of
 * check boxes, lists and the counter field through small helpers that create, name, style and
 * place one widget each. It then calls buildRegisterPanel, which centres the bit grid in a sunken
 * panel and puts a caption and a hidden label beside each grid row. The labels' names and tags tie
 * each of them to its row n. Nothing here connects a handler.
 */
#include "synth/gui/system_page.h"
#include "widgets/design_font.h"

#include "widgets/control_array.h"
#include "synth/gui/string_grid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>

#include <initializer_list>

namespace nv {

namespace {

// One column per bit of a 24-bit word and one row per word R0..R7. The cell size is passed to the
// grid and also sets the height of each row's caption and label.
constexpr int kGridColumns = 24;
constexpr int kGridRows = 8;
constexpr int kCellSize = 16;

using nv::fontOf;

// Fixedsys is a Windows bitmap face; elsewhere the nearest fixed-pitch face.
QFont gridFont() {
    QFont font{QStringLiteral("Fixedsys")};
    font.setStyleHint(QFont::TypeWriter);
    font.setFixedPitch(true);
    // A pixel size rather than a point size, so the digits keep fitting the 16-pixel cells at any
    // screen resolution.
    font.setPixelSize(13);
    return font;
}

QGroupBox* addGroup(QWidget* page, const char* name, const char* caption, int left, int top, int width,
                    int height) {
    auto* group = new QGroupBox(QString::fromLatin1(caption), page);
    group->setObjectName(QString::fromLatin1(name));
    group->setFont(fontOf("Arial", 13, true));
    group->setGeometry(left, top, width, height);
    return group;
}

QCheckBox* addBox(QGroupBox* group, const char* name, const char* caption, int left, int top) {
    auto* box = new QCheckBox(QString::fromLatin1(caption), group);
    box->setObjectName(QString::fromLatin1(name));
    box->setFont(fontOf("Arial", 13));
    box->move(left, top);
    // Sizes the box to its caption in the font just set; move alone fixes only the position.
    box->adjustSize();
    return box;
}

void addCaption(QGroupBox* group, const char* text, int left, int top) {
    auto* label = new QLabel(QString::fromLatin1(text), group);
    label->setFont(fontOf("Arial", 13));
    label->move(left, top);
    label->adjustSize();
}

QComboBox* addList(QGroupBox* group, const char* name, const QStringList& items, int left, int top, int width) {
    auto* list = new QComboBox(group);
    list->setObjectName(QString::fromLatin1(name));
    list->setFont(fontOf("Tahoma", 13));
    list->addItems(items);
    // Lets the drop-down show every item without scrolling, e.g. all 16 of ACCESS or MUX.
    list->setMaxVisibleItems(static_cast<int>(items.size()));
    list->setGeometry(left, top, width, 22);
    return list;
}

QStringList itemsOf(std::initializer_list<const char*> texts) {
    QStringList items;
    for (const char* text : texts) items << QString::fromLatin1(text);
    return items;
}

// "1x" for 0 up to "16x" for 15: the charge pump gain as a multiple.
QStringList gainItems() {
    QStringList items;
    // Sixteen items, so list position 0..15 matches the field value whose gain each item names.
    for (int i = 1; i <= 16; ++i) items << QStringLiteral("%1x").arg(i);
    return items;
}

void buildRegisterPanel(QWidget* page, SystemPageControls& c) {
    auto* panel = new QFrame(page);
    panel->setObjectName(QStringLiteral("pnlRegisters"));
    panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    panel->setGeometry(8, 196, 769, 180);

    c.StringGrid1 = new StringGrid(kGridColumns, kGridRows, kCellSize, panel);
    c.StringGrid1->setObjectName(QStringLiteral("StringGrid1"));
    c.StringGrid1->setFont(gridFont());
    // Centres the grid in the panel with integer division: a 400 x 140 hint would put it at (184,
    // 20) inside the 769 x 180 panel.
    const QSize gridSize = c.StringGrid1->sizeHint();
    const int gridLeft = (panel->width() - gridSize.width()) / 2;
    const int gridTop = (panel->height() - gridSize.height()) / 2;
    c.StringGrid1->setGeometry(gridLeft, gridTop, gridSize.width(), gridSize.height());

    for (int n = 0; n < kGridRows; ++n) {
        // cellRect is in grid coordinates; adding gridTop lines the labels up with row n in panel
        // coordinates.
        const int rowTop = gridTop + c.StringGrid1->cellRect(0, n).top();

        auto* caption = new QLabel(QStringLiteral("R%1").arg(n), panel);
        caption->setObjectName(QStringLiteral("lblReg%1").arg(n));
        caption->setFont(fontOf("Courier New", 13, true));
        // The caption starts with an explicit black text colour, which the editor later switches
        // between red and black for the selected row.
        QPalette black = caption->palette();
        black.setColor(QPalette::WindowText, Qt::black);
        caption->setPalette(black);
        // Sits 34 pixels left of the grid and is 28 wide, leaving a 6-pixel gap.
        caption->setGeometry(gridLeft - 34, rowTop, 28, kCellSize);
        setTag(caption, n);

        auto* hex = new QLabel(panel);
        hex->setObjectName(QStringLiteral("lblHexR%1").arg(n));
        hex->setFont(fontOf("Courier New", 13));
        // Shown 10 pixels right of the grid and hidden until the editor draws a selected cell in
        // this row.
        hex->setGeometry(gridLeft + gridSize.width() + 10, rowTop, 90, kCellSize);
        hex->hide();
        setTag(hex, n);
    }
}

} // namespace

// The widgets belong to page through Qt parenting; the returned struct only points at them.
SystemPageControls buildSystemPage(QWidget* page) {
    SystemPageControls c;

    QGroupBox* power = addGroup(page, "grpPowerDown", "Power Down Controls", 8, 6, 150, 182);
    c.chkRF_PD = addBox(power, "chkRF_PD", "RF_PD", 15, 28);
    c.chkRF_RST = addBox(power, "chkRF_RST", "RF_RST", 15, 58);
    c.chkIF_PD = addBox(power, "chkIF_PD", "IF_PD", 15, 88);
    c.chkIF_RST = addBox(power, "chkIF_RST", "IF_RST", 15, 118);
    c.chkATPU = addBox(power, "chkATPU", "ATPU", 15, 148);

    QGroupBox* fractional = addGroup(page, "grpFractional", "Fractional Controls", 166, 6, 230, 92);
    addCaption(fractional, "FM", 12, 31);
    // Each list's item order is its field's encoding: the editor stores and shows the list
    // position as the field value, so reordering items changes what is written.
    c.cboFM = addList(fractional, "cboFM",
                      itemsOf({"4th Order Modulator", "Reset Modulator", "2nd Order Modulator",
                               "3rd Order Modulator"}),
                      58, 27, 160);
    addCaption(fractional, "DITH", 12, 61);
    c.cboDITH = addList(fractional, "cboDITH",
                        itemsOf({"Disabled", "Weak Dithering", "Strong Dithering", "Reserved"}), 58, 57, 160);

    QGroupBox* oscillator = addGroup(page, "grpOscillator", "Oscillator Controls", 166, 104, 230, 84);
    c.chkOSC_2X = addBox(oscillator, "chkOSC_2X", "OSC_2X", 15, 28);
    c.chkOSC_OUT = addBox(oscillator, "chkOSC_OUT", "OSC_OUT", 15, 56);

    QGroupBox* fastlock = addGroup(page, "grpFastlock", "Fastlock Controls", 404, 6, 180, 122);
    addCaption(fastlock, "RF_TOC", 12, 31);
    // A line edit rather than a list, since RF_TOC is a 14-bit count; the editor gives it the
    // counter key and exit rules.
    c.edtRF_TOC = new QLineEdit(fastlock);
    c.edtRF_TOC->setObjectName(QStringLiteral("edtRF_TOC"));
    c.edtRF_TOC->setFont(fontOf("Arial", 13));
    c.edtRF_TOC->setGeometry(80, 27, 88, 22);
    addCaption(fastlock, "RF_CPF", 12, 61);
    c.cboRF_CPF = addList(fastlock, "cboRF_CPF", gainItems(), 80, 57, 88);
    addCaption(fastlock, "N_CSR", 12, 91);
    c.cboN_CSR = addList(fastlock, "cboN_CSR", itemsOf({"Disabled", "1/2", "1/4", "1/16"}), 80, 87, 88);

    QGroupBox* lockDetect = addGroup(page, "grpLockDetect", "Lock Detect Adjustments", 404, 134, 180, 54);
    c.chkDIV4 = addBox(lockDetect, "chkDIV4", "DIV4", 15, 26);

    QGroupBox* rfPll = addGroup(page, "grpRfPll", "RF_PLL", 592, 6, 185, 58);
    addCaption(rfPll, "RF_CPG", 12, 31);
    c.cboRF_CPG = addList(rfPll, "cboRF_CPG", gainItems(), 80, 27, 92);

    QGroupBox* misc = addGroup(page, "grpMisc", "Misc Controls", 592, 70, 185, 118);
    addCaption(misc, "ACCESS", 12, 24);
    c.cboAccess = addList(misc, "cboAccess",
                          itemsOf({"Disabled", "All Registers", "R7,R6,&R5", "R7,R6,&R4", "R7,&R6", "R7,R5,&R1",
                                   "R7,&R5", "R7,&R4", "R7", "R6,R5,&R4", "R6,&R5", "R6,&R4", "R6", "R5,&R4",
                                   "R5", "R4"}),
                          12, 42, 160);
    addCaption(misc, "MUX", 12, 70);
    c.cboMUX = addList(misc, "cboMUX",
                       itemsOf({"Disabled", "Logic Hight", "Logic Low", "RF/IF Dig LD (PP)", "RF Digital LD (PP)",
                                "IF Digitial LD (PP)", "RF/IF Analog LD (OD)", "RF Analog LD (OD)",
                                "IF Analog LD (OD)", "RF/IF Analog LD (PP)", "RF Analog LD (PP)",
                                "IF Analog LD (PP)", "IF R/2", "IF N/2", "RF R/2", "RF N/2"}),
                       12, 88, 160);

    // Built last, below the groups, which end at y 188, while the panel starts at y 196.
    buildRegisterPanel(page, c);
    return c;
}

} // namespace nv
