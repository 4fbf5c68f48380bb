#include "shell/tfrmcap.h"

#include "shell/cut_paste_guard.h"
#include "widgets/design_font.h"

#include "common/str_to_int.h"
#include "config/editing_rules.h"
#include "widgets/control_events.h"
#include "shell/key_pages.h"
#include "common/prompter.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShowEvent>

#include <cstdint>
#include <cstdio>

namespace {

constexpr const char* kStartShown = "1234560";
// The start is checked against the highest capcode the keys could reach with
// room to spare: 52 steps, not the 18 that the last key is away.
constexpr std::int64_t kStepsChecked = 52;
constexpr int kFrameMargin = 4;

using nv::fontOf;

// Seven digits with leading zeros, as the capcode fields show a capcode.
QString capcodeDigits(std::int64_t value) {
    char text[24];
    std::snprintf(text, sizeof text, "%07lld", static_cast<long long>(value));
    return QString::fromLatin1(text);
}

std::int32_t numberIn(const QLineEdit& field) { return nv::strToInt(field.text().toStdString()); }

} // namespace

TfrmCap::TfrmCap(nv::Prompter& prompter, nv::KeyCapcodeFields& keys, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      m_prompter(prompter), m_keys(keys) {
    setObjectName(QStringLiteral("frmCap"));
    setWindowTitle(QStringLiteral("Initial Capcode"));
    setModal(true);
    m_events = new nv::ControlEvents([this](const std::string& message) { m_prompter.showError(message); },
                                     this);

    GroupBox1 = new QGroupBox(QStringLiteral("Initial Capcode"), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    // Inside the dialog by a margin: at its very edge the group's etched
    // frame loses its outer line at right and bottom.
    GroupBox1->setGeometry(kFrameMargin, kFrameMargin, 265, 142);
    GroupBox1->setFont(fontOf("Courier New", 13, true));

    const QFont labelFont = fontOf("Courier New", 15, true);
    auto* startLabel = new QLabel(QStringLiteral("Start Capcode"), GroupBox1);
    startLabel->setFont(labelFont);
    startLabel->move(16, 32);
    startLabel->adjustSize();

    edtStart = new QLineEdit(GroupBox1);
    edtStart->setObjectName(QStringLiteral("edtStart"));
    edtStart->setGeometry(144, 28, 70, 24);
    edtStart->setMaxLength(7);
    edtStart->setFont(fontOf("Courier New", 13));
    edtStart->setText(QString::fromLatin1(kStartShown));

    // In the group's own font, so it clears the list beside it.
    auto* stepLabel = new QLabel(QStringLiteral("Capcode Step"), GroupBox1);
    stepLabel->move(16, 80);
    stepLabel->adjustSize();

    cboStep = new QComboBox(GroupBox1);
    cboStep->setObjectName(QStringLiteral("cboStep"));
    cboStep->setGeometry(130, 75, 49, 22);
    cboStep->setFont(fontOf("Courier New", 13));
    for (int step = 1; step <= 8; ++step) cboStep->addItem(QString::number(step));
    cboStep->setCurrentIndex(0);

    btnOK = new QPushButton(QStringLiteral("OK"), GroupBox1);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setGeometry(110, 115, 57, 22);
    // Enter in the start field fills nothing: OK is no default button.
    btnOK->setAutoDefault(false);
    btnOK->setDefault(false);

    edt1 = new QLineEdit(this);
    edt1->setObjectName(QStringLiteral("edt1"));
    edt1->setGeometry(0, 0, 0, 21);
    edt1->setFrame(false);
    // Only parked in, never a stop for Tab: the focus would vanish from sight.
    edt1->setFocusPolicy(Qt::ClickFocus);

    setFixedSize(265 + 2 * kFrameMargin, 142 + 2 * kFrameMargin);

    nv::ControlHandlers start;
    start.enter = [this](QObject* sender) { edtStartEnter(sender); };
    start.keyPress = [this](QObject* sender, QChar& key) { edtStartKeyPress(sender, key); };
    start.exit = [this](QObject* sender) { edtStartExit(sender); };
    m_events->bind(edtStart, start);
    nv::refuseCutInsertions(*edtStart, [this] {
        m_prompter.showBox(nv::kCapcodeTooLongMessage, nv::kWarningCaption, nv::BoxIcon::Stop,
                           nv::BoxButtons::RetryCancel);
    });

    nv::ControlHandlers parking;
    parking.mouseMove = [this](QObject* sender) { GroupBox1MouseMove(sender); };
    GroupBox1->setMouseTracking(true);
    m_events->bind(GroupBox1, parking);

    connect(btnOK, &QPushButton::clicked, this, [this] { m_events->guarded([this] { btnOKClick(); }); });
}

void TfrmCap::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) m_events->guarded([this] { FormActivate(); });
}

void TfrmCap::FormActivate() {
    // Every opening starts in the start field, wherever the focus was when the
    // dialog last closed; without entering it, which would clear it.
    m_events->refocus(edtStart);
    edtStart->setText(QString::fromLatin1(kStartShown));
    // Typing replaces the shown start.
    edtStart->selectAll();
}

void TfrmCap::edtStartEnter(QObject* /*Sender*/) { edtStart->clear(); }

void TfrmCap::edtStartKeyPress(QObject* /*Sender*/, QChar& Key) {
    if (!nv::capcodeTextTooLong(static_cast<std::size_t>(edtStart->text().size()))) return;
    if (Key != QChar(nv::kBackspaceKey))
        m_prompter.showBox(nv::kCapcodeTooLongMessage, nv::kWarningCaption, nv::BoxIcon::Stop,
                                  nv::BoxButtons::RetryCancel);
    Key = QChar(nv::kBackspaceKey);
}

void TfrmCap::edtStartExit(QObject* /*Sender*/) {
    if (edtStart->text().isEmpty()) {
        edtStart->setText(QString::fromLatin1(kStartShown));
        return;
    }
    const std::int64_t start = numberIn(*edtStart);
    const std::int64_t step = cboStep->currentIndex() + 1;
    if (start >= nv::kMinCapcode && start + kStepsChecked * step <= nv::kMaxCapcode) return;
    m_prompter.showMessage(nv::kCapcodeRangeMessage);
    edtStart->setText(QString::fromLatin1(kStartShown));
    m_events->refocus(edtStart);
    edtStart->selectAll();
}

void TfrmCap::btnOKClick() {
    // The start was checked when its field was left; a step raised since then
    // can carry a key past the highest capcode, and that key's own leave rule
    // reports it. The fill stops there, with the dialog still open, so the
    // user can choose a smaller start or step.
    QString text = capcodeDigits(nv::strToInt(nv::trimmed(edtStart->text().toStdString())));
    for (int i = 0; i < nv::kKeyCount; ++i) {
        QLineEdit* field = m_keys.capcodeField(i);
        if (field == nullptr) continue;
        field->setText(text);
        const std::int64_t step = cboStep->currentIndex() + 1;
        text = capcodeDigits(numberIn(*field) + step);
        const bool stored = nv::checkCapcodeText(field->text().toStdString()).check == nv::CapcodeCheck::Valid;
        // Every accepted key redraws all nineteen fields from the image, so
        // each field is set just before its own leave rule runs.
        m_keys.leaveCapcodeField(*field);
        if (!stored) return;
    }
    accept();
}

void TfrmCap::GroupBox1MouseMove(QObject* /*Sender*/) {
    if (isActiveWindow()) edt1->setFocus(Qt::OtherFocusReason);
}
