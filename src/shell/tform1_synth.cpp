// The frequency field, the register settings file and the System page, as the
// window uses them.

#include "shell/tform1.h"

#include "common/str_to_int.h"
#include "config/editing_rules.h"
#include "shell/control_events.h"
#include "synth/frequency.h"
#include "synth/gui/string_grid.h"
#include "synth/register_settings_file.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>

namespace {

// R6's fast-lock time-out counter, the page's one text field.
constexpr nv::PllFieldId kRfToc{6, "RF_TOC"};

// The page's check boxes and lists, each with the register field it shows
// and edits: a box stores 1 when checked and 0 when not, a list the position
// it shows. Binding, refresh and the click rule all go by this table.
struct FieldControl {
    QWidget* (*control)(const nv::SystemPageControls&);
    nv::PllFieldId field;
};

template <auto Member>
QWidget* pick(const nv::SystemPageControls& c) {
    return c.*Member;
}

using Page = nv::SystemPageControls;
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
void controlIntoField(nv::PllRegisterSet& registers, QObject* sender, nv::PllFieldId field) {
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

void TForm1::edtNewFreqExit(QObject* /*Sender*/) {
    const nv::FrequencyEntryResult result =
        nv::enterFrequency(m_registers, edtNewFreq->text().toStdString());
    switch (result.outcome) {
    case nv::FrequencyEntryOutcome::Empty:
    case nv::FrequencyEntryOutcome::Accepted:
        showFrequency();
        break;
    case nv::FrequencyEntryOutcome::NotANumber:
        // Only a pasted text gets here, past the key filter.
        m_prompter.showError(result.message);
        break;
    case nv::FrequencyEntryOutcome::OutsideBands:
    case nv::FrequencyEntryOutcome::OffChannelStep:
        m_prompter.showBox(result.message, nv::kAppTitle, nv::BoxIcon::Warning, nv::BoxButtons::Ok);
        refocus(edtNewFreq);
        break;
    }
}

void TForm1::showFrequency() { edtNewFreq->setText(QString::fromStdString(nv::frequencyText(m_registers))); }

void TForm1::loadRegisterSettings() {
    nv::loadRegisterSettings(m_registers, registerSettingsPath(), uiHooks());
    if (m_settingsLeftToAnotherCopy)
        m_prompter.showBox(nv::anotherCopyText(StartFolder), nv::kAppTitle, nv::BoxIcon::Information,
                           nv::BoxButtons::Ok);
}

void TForm1::packRegisters() { m_registers.pack(); }

void TForm1::unpackRegisters() {
    m_registers.unpack();
    // Words from the unit or a file bring their own prescaler select bit. The
    // System page's refresh sets the prescaler from it too; doing it here as
    // well keeps the frequency right whether or not that page is built.
    m_registers.setPrescalerFromRfP();
}

void TForm1::restoreFactoryRegisters() {
    m_registers.restoreFactoryRegisters();
    m_registers.setPrescalerFromRfP();
}

void TForm1::saveRegisterSettings() {
    if (m_settingsLeftToAnotherCopy) return;
    nv::saveRegisterSettings(m_registers, registerSettingsPath());
}

std::string TForm1::registerSettingsPath() const { return nv::registerSettingsPath(StartFolder); }

// ------------------------------------------------------------- System page

void TForm1::buildSystemPage(QWidget* page) {
    systemPage = nv::buildSystemPage(page);
    systemPage.StringGrid1->onDrawCell = [this](QPainter& painter, int column, int row, const QRect& rect) {
        StringGrid1DrawCell(painter, column, row, rect);
    };
    systemPage.StringGrid1->onSelectCell = [this](int column, int row) { StringGrid1SelectCell(column, row); };
    m_registers.onPacked = [this] { fillBitGrid(); };
}

void TForm1::bindSystemPage() {
    for (const FieldControl& row : kFieldControls) {
        nv::ControlHandlers h;
        h.click = [this, field = row.field](QObject* sender) { controlIntoField(m_registers, sender, field); };
        m_events->bind(row.control(systemPage), h);
    }

    // The counter field is entered and typed in like a configuration capcode.
    nv::ControlHandlers counter;
    counter.enter = [this](QObject* sender) { edtAddr51Enter(sender); };
    counter.keyPress = [this](QObject* sender, QChar& key) { edtRF_TOCKeyPress(sender, key); };
    counter.exit = [this](QObject* sender) { edtRF_TOCExit(sender); };
    m_events->bind(systemPage.edtRF_TOC, counter);
}

void TForm1::fillBitGrid() {
    nv::StringGrid* grid = systemPage.StringGrid1;
    for (int n = 0; n < grid->rowCount(); ++n) {
        const std::uint32_t word = m_registers.word(static_cast<std::size_t>(n));
        for (int c = 0; c < grid->columnCount(); ++c) {
            const bool set = ((word >> (23 - c)) & 1u) != 0;
            grid->setCell(c, n, set ? QStringLiteral("1") : QStringLiteral("0"));
        }
    }
}

void TForm1::refreshSystemPage() {
    m_registers.setPrescalerFromRfP();
    for (const FieldControl& row : kFieldControls) {
        const std::int32_t value = m_registers.field(row.field);
        QWidget* control = row.control(systemPage);
        if (auto* box = qobject_cast<QCheckBox*>(control)) {
            box->setChecked(value == 1);
        } else if (auto* list = qobject_cast<QComboBox*>(control)) {
            // A list shows its field and then stores it again, as a user's
            // choice would.
            list->setCurrentIndex(value >= 0 && value < list->count() ? value : -1);
            runClick(list);
        }
    }
    systemPage.edtRF_TOC->setText(QString::number(m_registers.field(kRfToc)));
}

void TForm1::edtRF_TOCKeyPress(QObject* Sender, QChar& Key) {
    edtAddr51KeyPress(Sender, Key);
    // Enter leaves the field, so its exit rule runs, as in the frequency field.
    if (Key != QChar(nv::kEnterKey)) return;
    Key = QChar();
    parkFocus();
}

void TForm1::edtRF_TOCExit(QObject* Sender) {
    auto* field = qobject_cast<QLineEdit*>(Sender);
    if (field == nullptr) return;
    const auto showCurrent = [&] { field->setText(QString::number(m_registers.field(kRfToc))); };
    const std::string text = field->text().toStdString();
    std::int32_t value = 0;
    if (!text.empty()) {
        try {
            value = nv::strToInt(text);
        } catch (const nv::ConvertError&) {
            // The error box tells the user; the field goes back to what the
            // register holds rather than keep a text nothing stored.
            showCurrent();
            throw;
        }
    }
    if (text.empty() || value < 0 || value > nv::fieldMaximum(kRfToc.row())) {
        showCurrent();
        m_registers.pack();
        parkFocus();
        return;
    }
    m_registers.setField(kRfToc, value);
    m_registers.pack();
}

// Paints every cell; the selected one in navy, and painting it is what shows
// the hexadecimal label of its row. The label reads the words as the last
// unpack found them, so after an edit on this page it keeps the loaded word
// while the grid shows the changed bits.
void TForm1::StringGrid1DrawCell(QPainter& Canvas, int ACol, int ARow, const QRect& Rect) {
    const nv::StringGrid& grid = *systemPage.StringGrid1;
    const QColor window = grid.palette().color(QPalette::Base);
    const QString text = grid.cell(ACol, ARow);
    Canvas.fillRect(Rect, window);
    Canvas.setPen(Qt::black);
    Canvas.drawText(Rect, Qt::AlignHCenter | Qt::AlignTop, text);
    if (ACol != m_selectedColumn || ARow != m_selectedRow) return;

    Canvas.fillRect(Rect, kSelectedCellColour);
    Canvas.setPen(window);
    Canvas.drawText(Rect, Qt::AlignHCenter | Qt::AlignTop, text);
    lblHexR.with(ARow, [&](QLabel& label) {
        const QString hex = hexWord(m_registers.loadedWords.at(static_cast<std::size_t>(ARow)));
        if (label.text() != hex) label.setText(hex);
        if (label.isHidden()) label.show();
    });
    lblReg.with(ARow, [](QLabel& label) { paintCaption(label, Qt::red); });
}

void TForm1::StringGrid1SelectCell(int ACol, int ARow) {
    if (ARow != m_selectedRow && m_selectedRow >= 0) {
        lblHexR.with(m_selectedRow, [](QLabel& label) { label.hide(); });
        lblReg.with(m_selectedRow, [](QLabel& label) { paintCaption(label, Qt::black); });
    }
    m_selectedColumn = ACol;
    m_selectedRow = ARow;
}
