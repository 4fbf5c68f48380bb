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
constexpr int kRfTocWord = 6;
const char* const kRfToc = "RF_TOC";

std::int32_t rfTocMaximum() { return nv::fieldMaximum(nv::kPllFields[*nv::findPllField(kRfTocWord, kRfToc)]); }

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

void boxIntoField(nv::PllRegisterSet& registers, QObject* sender, int word, const char* name) {
    auto* box = qobject_cast<QCheckBox*>(sender);
    if (box == nullptr) return;
    registers.setField(word, name, box->isChecked() ? 1 : 0);
    registers.pack();
}

// A list showing no item changes nothing.
void listIntoField(nv::PllRegisterSet& registers, QObject* sender, int word, const char* name) {
    auto* list = qobject_cast<QComboBox*>(sender);
    if (list == nullptr || list->currentIndex() < 0) return;
    registers.setField(word, name, list->currentIndex());
    registers.pack();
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

void TForm1::saveRegisterSettings() { nv::saveRegisterSettings(m_registers, registerSettingsPath()); }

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
    auto click = [this](void (TForm1::*handler)(QObject*)) {
        nv::ControlHandlers h;
        h.click = [this, handler](QObject* sender) { (this->*handler)(sender); };
        return h;
    };
    const nv::SystemPageControls& c = systemPage;
    const std::pair<QObject*, void (TForm1::*)(QObject*)> clicks[] = {
        {c.chkRF_PD, &TForm1::chkRF_PDClick},     {c.chkRF_RST, &TForm1::chkRF_RSTClick},
        {c.chkIF_PD, &TForm1::chkIF_PDClick},     {c.chkIF_RST, &TForm1::chkIF_RSTClick},
        {c.chkATPU, &TForm1::chkATPUClick},       {c.chkOSC_2X, &TForm1::chkOSC_2XClick},
        {c.chkOSC_OUT, &TForm1::chkOSC_OUTClick}, {c.chkDIV4, &TForm1::chkDIV4Click},
        {c.cboFM, &TForm1::cboFMChange},          {c.cboDITH, &TForm1::cboDITHChange},
        {c.cboAccess, &TForm1::cboAccessChange},  {c.cboMUX, &TForm1::cboMUXChange},
        {c.cboRF_CPF, &TForm1::cboRF_CPFChange},  {c.cboN_CSR, &TForm1::cboN_CSRChange},
        {c.cboRF_CPG, &TForm1::cboRF_CPGChange},
    };
    for (const auto& [control, handler] : clicks) m_events->bind(control, click(handler));

    // The counter field is entered and typed in like a configuration capcode.
    nv::ControlHandlers counter;
    counter.enter = [this](QObject* sender) { edtAddr51Enter(sender); };
    counter.keyPress = [this](QObject* sender, QChar& key) { edtRF_TOCKeyPress(sender, key); };
    counter.exit = [this](QObject* sender) { edtRF_TOCExit(sender); };
    m_events->bind(c.edtRF_TOC, counter);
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
    const nv::SystemPageControls& c = systemPage;
    const auto showBox = [this](QCheckBox* box, int word, const char* name) {
        box->setChecked(m_registers.field(word, name) == 1);
    };
    // A list shows its field and then stores it again, as a user's choice would.
    const auto showList = [this](QComboBox* list, int word, const char* name) {
        const std::int32_t value = m_registers.field(word, name);
        list->setCurrentIndex(value >= 0 && value < list->count() ? value : -1);
        runClick(list);
    };
    showBox(c.chkRF_PD, 1, "RF_PD");
    showBox(c.chkRF_RST, 7, "RF_RST");
    showBox(c.chkIF_PD, 2, "IF_PD");
    showBox(c.chkIF_RST, 7, "IF_RST");
    showBox(c.chkATPU, 4, "ATPU");
    showBox(c.chkOSC_2X, 4, "OSC_2X");
    showBox(c.chkOSC_OUT, 4, "OSC_OUT");
    showBox(c.chkDIV4, 7, "DIV4");
    showList(c.cboFM, 4, "FM");
    showList(c.cboDITH, 4, "DITH");
    showList(c.cboAccess, 3, "ACCESS");
    showList(c.cboMUX, 4, "MUX");
    c.edtRF_TOC->setText(QString::number(m_registers.field(kRfTocWord, kRfToc)));
    showList(c.cboRF_CPF, 6, "RF_CPF");
    showList(c.cboN_CSR, 6, "CSR");
    showList(c.cboRF_CPG, 3, "RF_CPG");
}

void TForm1::chkRF_PDClick(QObject* Sender) { boxIntoField(m_registers, Sender, 1, "RF_PD"); }
void TForm1::chkRF_RSTClick(QObject* Sender) { boxIntoField(m_registers, Sender, 7, "RF_RST"); }
void TForm1::chkIF_PDClick(QObject* Sender) { boxIntoField(m_registers, Sender, 2, "IF_PD"); }
void TForm1::chkIF_RSTClick(QObject* Sender) { boxIntoField(m_registers, Sender, 7, "IF_RST"); }
void TForm1::chkATPUClick(QObject* Sender) { boxIntoField(m_registers, Sender, 4, "ATPU"); }
void TForm1::chkOSC_2XClick(QObject* Sender) { boxIntoField(m_registers, Sender, 4, "OSC_2X"); }
void TForm1::chkOSC_OUTClick(QObject* Sender) { boxIntoField(m_registers, Sender, 4, "OSC_OUT"); }
void TForm1::chkDIV4Click(QObject* Sender) { boxIntoField(m_registers, Sender, 7, "DIV4"); }
void TForm1::cboFMChange(QObject* Sender) { listIntoField(m_registers, Sender, 4, "FM"); }
void TForm1::cboDITHChange(QObject* Sender) { listIntoField(m_registers, Sender, 4, "DITH"); }
void TForm1::cboAccessChange(QObject* Sender) { listIntoField(m_registers, Sender, 3, "ACCESS"); }
void TForm1::cboMUXChange(QObject* Sender) { listIntoField(m_registers, Sender, 4, "MUX"); }
void TForm1::cboRF_CPFChange(QObject* Sender) { listIntoField(m_registers, Sender, 6, "RF_CPF"); }
void TForm1::cboN_CSRChange(QObject* Sender) { listIntoField(m_registers, Sender, 6, "CSR"); }
void TForm1::cboRF_CPGChange(QObject* Sender) { listIntoField(m_registers, Sender, 3, "RF_CPG"); }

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
    const auto showCurrent = [&] { field->setText(QString::number(m_registers.field(kRfTocWord, kRfToc))); };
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
    if (text.empty() || value < 0 || value > rfTocMaximum()) {
        showCurrent();
        m_registers.pack();
        parkFocus();
        return;
    }
    m_registers.setField(kRfTocWord, kRfToc, value);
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
