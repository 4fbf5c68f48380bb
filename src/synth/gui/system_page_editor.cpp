#include "synth/gui/system_page_editor.h"

#include "common/str_to_int.h"
#include "config/editing_rules.h"
#include "synth/gui/string_grid.h"
#include "synth/pll_register_set.h"
#include "widgets/control_events.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>

namespace nv {

namespace {

// R6's fast-lock time-out counter, the page's one text field.
constexpr PllFieldId kRfToc{6, "RF_TOC"};

// The page's check boxes and lists, each with the register field it shows
// and edits: a box stores 1 when checked and 0 when not, a list the position
// it shows. Binding, refresh and the click rule all go by this table.
struct FieldControl {
    QWidget* (*control)(const SystemPageControls&);
    PllFieldId field;
};

template <auto Member>
QWidget* pick(const SystemPageControls& c) {
    return c.*Member;
}

using Page = SystemPageControls;
constexpr FieldControl kFieldControls[] = {
    {pick<&Page::chkRF_PD>, {1, "RF_PD"}},    {pick<&Page::chkRF_RST>, {7, "RF_RST"}},
    {pick<&Page::chkIF_PD>, {2, "IF_PD"}},    {pick<&Page::chkIF_RST>, {7, "IF_RST"}},
    {pick<&Page::chkATPU>, {4, "ATPU"}},      {pick<&Page::chkOSC_2X>, {4, "OSC_2X"}},
    {pick<&Page::chkOSC_OUT>, {4, "OSC_OUT"}}, {pick<&Page::chkDIV4>, {7, "DIV4"}},
    {pick<&Page::cboFM>, {4, "FM"}},          {pick<&Page::cboDITH>, {4, "DITH"}},
    {pick<&Page::cboAccess>, {3, "ACCESS"}},  {pick<&Page::cboMUX>, {4, "MUX"}},
    {pick<&Page::cboRF_CPF>, {6, "RF_CPF"}},  {pick<&Page::cboN_CSR>, {6, "CSR"}},
    {pick<&Page::cboRF_CPG>, {3, "RF_CPG"}},
};

// A click on a box or a list stores it in its field and packs the words. A
// list showing no item changes nothing.
void controlIntoField(PllRegisterSet& registers, QObject* sender, PllFieldId field) {
    if (auto* box = qobject_cast<QCheckBox*>(sender)) {
        registers.setField(field, box->isChecked() ? 1 : 0);
    } else if (auto* list = qobject_cast<QComboBox*>(sender); list != nullptr && list->currentIndex() >= 0) {
        registers.setField(field, list->currentIndex());
    } else {
        return;
    }
    registers.pack();
}

// The selected cell's navy.
const QColor kSelectedCellColour{0x00, 0x00, 0x80};

void paintCaption(QLabel& label, const QColor& colour) {
    if (label.palette().color(QPalette::WindowText) == colour) return;
    QPalette palette = label.palette();
    palette.setColor(QPalette::WindowText, colour);
    label.setPalette(palette);
}

// "0x" and six upper-case digits: the register's 24 bits, as the grid shows
// them. A word loaded from a file or a unit may carry bits above them, which
// no register holds and the next pack clears.
QString hexWord(std::uint32_t word) {
    return QStringLiteral("0x") + QStringLiteral("%1").arg(word & 0xFFFFFFu, 6, 16, QChar('0')).toUpper();
}

} // namespace

SystemPageEditor::SystemPageEditor(QWidget& page, PllRegisterSet& registers, ControlEvents& events,
                                   WindowRules rules)
    : m_registers(registers), m_events(events), m_rules(std::move(rules)), m_controls(buildSystemPage(&page)) {
    for (QObject* object : page.findChildren<QObject*>()) lblHexR.offer(object) || lblReg.offer(object);
    m_controls.StringGrid1->onDrawCell = [this](QPainter& painter, int column, int row, const QRect& rect) {
        drawCell(painter, column, row, rect);
    };
    m_controls.StringGrid1->onSelectCell = [this](int column, int row) { selectCell(column, row); };
    m_registers.onPacked = [this] { fillBitGrid(); };
    bind();
}

void SystemPageEditor::bind() {
    for (const FieldControl& row : kFieldControls) {
        ControlHandlers h;
        h.click = [this, field = row.field](QObject* sender) { controlIntoField(m_registers, sender, field); };
        m_events.bind(row.control(m_controls), h);
    }

    // The counter field is entered and typed in like a configuration capcode.
    ControlHandlers counter;
    counter.enter = [this](QObject* sender) { m_rules.enterCounter(sender); };
    counter.keyPress = [this](QObject* sender, QChar& key) { counterKeyPress(sender, key); };
    counter.exit = [this](QObject* sender) { counterExit(sender); };
    m_events.bind(m_controls.edtRF_TOC, counter);
}

void SystemPageEditor::fillBitGrid() {
    StringGrid* grid = m_controls.StringGrid1;
    for (int n = 0; n < grid->rowCount(); ++n) {
        const std::uint32_t word = m_registers.word(static_cast<std::size_t>(n));
        for (int c = 0; c < grid->columnCount(); ++c) {
            const bool set = ((word >> (23 - c)) & 1u) != 0;
            grid->setCell(c, n, set ? QStringLiteral("1") : QStringLiteral("0"));
        }
    }
}

void SystemPageEditor::refresh() {
    m_registers.setPrescalerFromRfP();
    for (const FieldControl& row : kFieldControls) {
        const std::int32_t value = m_registers.field(row.field);
        QWidget* control = row.control(m_controls);
        if (auto* box = qobject_cast<QCheckBox*>(control)) {
            box->setChecked(value == 1);
        } else if (auto* list = qobject_cast<QComboBox*>(control)) {
            // A list shows its field and then stores it again, as a user's
            // choice would.
            list->setCurrentIndex(value >= 0 && value < list->count() ? value : -1);
            m_events.runClick(list);
        }
    }
    m_controls.edtRF_TOC->setText(QString::number(m_registers.field(kRfToc)));
}

void SystemPageEditor::counterKeyPress(QObject* sender, QChar& key) {
    m_rules.counterKeyPress(sender, key);
    // Enter leaves the field, so its exit rule runs, as in the frequency field.
    if (key != QChar(kEnterKey)) return;
    key = QChar();
    m_rules.parkFocus();
}

void SystemPageEditor::counterExit(QObject* sender) {
    auto* field = qobject_cast<QLineEdit*>(sender);
    if (field == nullptr) return;
    const auto showCurrent = [&] { field->setText(QString::number(m_registers.field(kRfToc))); };
    const std::string text = field->text().toStdString();
    std::int32_t value = 0;
    if (!text.empty()) {
        try {
            value = strToInt(text);
        } catch (const ConvertError&) {
            // The error box tells the user; the field goes back to what the
            // register holds rather than keep a text nothing stored.
            showCurrent();
            throw;
        }
    }
    if (text.empty() || value < 0 || value > fieldMaximum(kRfToc.row())) {
        showCurrent();
        m_registers.pack();
        m_rules.parkFocus();
        return;
    }
    m_registers.setField(kRfToc, value);
    m_registers.pack();
}

// Paints every cell; the selected one in navy, and painting it is what shows
// the hexadecimal label of its row. The label reads the words as the last
// unpack found them, so after an edit on this page it keeps the loaded word
// while the grid shows the changed bits.
void SystemPageEditor::drawCell(QPainter& canvas, int column, int row, const QRect& rect) {
    const StringGrid& grid = *m_controls.StringGrid1;
    const QColor window = grid.palette().color(QPalette::Base);
    const QString text = grid.cell(column, row);
    canvas.fillRect(rect, window);
    canvas.setPen(Qt::black);
    canvas.drawText(rect, Qt::AlignHCenter | Qt::AlignTop, text);
    if (column != m_selectedColumn || row != m_selectedRow) return;

    canvas.fillRect(rect, kSelectedCellColour);
    canvas.setPen(window);
    canvas.drawText(rect, Qt::AlignHCenter | Qt::AlignTop, text);
    lblHexR.with(row, [&](QLabel& label) {
        const QString hex = hexWord(m_registers.loadedWords.at(static_cast<std::size_t>(row)));
        if (label.text() != hex) label.setText(hex);
        if (label.isHidden()) label.show();
    });
    lblReg.with(row, [](QLabel& label) { paintCaption(label, Qt::red); });
}

void SystemPageEditor::selectCell(int column, int row) {
    if (row != m_selectedRow && m_selectedRow >= 0) {
        lblHexR.with(m_selectedRow, [](QLabel& label) { label.hide(); });
        lblReg.with(m_selectedRow, [](QLabel& label) { paintCaption(label, Qt::black); });
    }
    m_selectedColumn = column;
    m_selectedRow = row;
}

} // namespace nv
