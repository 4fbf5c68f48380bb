// Editing handlers of the key and configuration controls, and the refresh
// operations that bring the window in line with the image. What each edit
// accepts and writes is decided by the editing rules in config/; this file
// only carries values between those rules and the widgets.

#include "shell/tform1.h"

#include "config/editing_rules.h"
#include "config/value_codes.h"
#include "shell/memo_edit.h"
#include "shell/unit_text_guard.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>

namespace {

// Texts in the image are single bytes of the unit's code page (Windows-1252);
// the controls hold only characters it has (unit_text_guard).
std::string bytesOf(const QString& text) { return nv::unitBytesOf(text); }

QString textOf(const std::string& bytes) { return nv::textOfUnitBytes(bytes); }

QString numberText(int value) { return QString::number(value); }

QLineEdit* lineEditOf(QObject* sender) { return qobject_cast<QLineEdit*>(sender); }

// Some platforms report the Delete key with the character DEL. It edits the
// text rather than typing into it, so the character filters let it through.
bool isDeleteKey(QChar key) { return key == QChar(0x7F); }

// A list shows the position, or nothing when the value has no item.
void showPosition(QComboBox* list, int position) {
    if (list == nullptr) return;
    list->setCurrentIndex(position >= 0 && position < list->count() ? position : -1);
}

// The guard of every capcode field: once its text is longer than the field
// allows, each key is turned into a Backspace, with a warning unless it was
// one. Returns whether the guard took the key.
bool capcodeGuard(TForm1& form, const QLineEdit& field, QChar& key) {
    if (!nv::capcodeTextTooLong(static_cast<std::size_t>(field.text().size()))) return false;
    if (key != QChar(nv::kBackspaceKey))
        form.prompter().showBox(nv::kCapcodeTooLongMessage, nv::kWarningCaption, nv::BoxIcon::Stop,
                                nv::BoxButtons::RetryCancel);
    key = QChar(nv::kBackspaceKey);
    return true;
}

// Shows again every capcode field of the kind of fieldIndex: the nineteen key
// fields, or the two configuration capcodes.
void showCapcodesOfKind(TForm1& form, int fieldIndex) {
    const nv::UnitImage& image = form.image();
    if (fieldIndex == nv::kLedCapcodeIndex || fieldIndex == nv::kTimeoutCapcodeIndex) {
        form.edtAddr51->setText(textOf(nv::capcodeText(image, nv::kLedCapcodeIndex)));
        form.edtAddr52->setText(textOf(nv::capcodeText(image, nv::kTimeoutCapcodeIndex)));
        return;
    }
    for (int k = 0; k < nv::kKeyCount; ++k)
        form.edtAddr.with(k, [&](QLineEdit& c) { c.setText(textOf(nv::capcodeText(image, k))); });
}

QWidget* keyPage(const TForm1& form, nv::KeyPage page) {
    switch (page) {
    case nv::KeyPage::Database1: return form.TabSheet1;
    case nv::KeyPage::Database2: return form.TabSheet2;
    case nv::KeyPage::FunctionKeys: return form.TabSheet5;
    }
    return form.TabSheet1;
}

void showMessageLengths(TForm1& form) {
    for (int k = 0; k < nv::kKeyCount; ++k)
        form.edtCanLen.with(k, [&](QLineEdit& c) { c.setText(numberText(nv::messageLengthByte(form.image(), k))); });
}

void configListClick(TForm1& form, QObject* sender, nv::ConfigList list) {
    if (auto* combo = qobject_cast<QComboBox*>(sender)) nv::applyConfigList(form.image(), list, combo->currentIndex());
}

void configSwitchClick(TForm1& form, QObject* sender, nv::ConfigSwitch sw) {
    if (auto* box = qobject_cast<QCheckBox*>(sender)) nv::applyConfigSwitch(form.image(), sw, box->isChecked());
}

// The LED sign capcode and head text are editable exactly while their box is
// checked; likewise the timeout capcode and head text.
void enableMessageFields(TForm1& form) {
    form.edtAddr51->setEnabled(form.chkCtl3->isChecked());
    form.edtOnString->setEnabled(form.chkCtl3->isChecked());
    form.edtAddr52->setEnabled(form.chkCtl4->isChecked());
    form.edtTimeoutMsg->setEnabled(form.chkCtl4->isChecked());
}

} // namespace

// ------------------------------------------------------------ capcode fields

void TForm1::capcodeExit(QObject* Sender, int fieldIndex) {
    QLineEdit* field = lineEditOf(Sender);
    if (field == nullptr) return;
    const nv::CapcodeVerdict verdict = nv::applyCapcodeExit(m_image, fieldIndex, bytesOf(field->text()));
    if (const char* message = verdict.message()) {
        m_refusedCapcode = {field, field->text()};
        m_prompter.showMessage(message);
        refocus(field);
        return;
    }
    m_refusedCapcode = {};
    showCapcodesOfKind(*this, fieldIndex);
}

bool TForm1::RefusedCapcode::stillShown() const {
    return field != nullptr && field->window()->focusWidget() == field && field->text() == text;
}

void TForm1::edtAddrEnter(QObject* Sender) {
    if (QLineEdit* field = lineEditOf(Sender)) field->clear();
}

void TForm1::edtAddrKeyPress(QObject* Sender, QChar& Key) {
    QLineEdit* field = lineEditOf(Sender);
    if (field == nullptr) return;
    if (capcodeGuard(*this, *field, Key)) return;
    if (Key != QChar(nv::kEnterKey)) return;

    Key = QChar();
    const int key = nv::tagOf(Sender);
    // The field's own exit rule runs before anything moves; when it refuses
    // the text the user stays to correct it. Whether it refused is the rule's
    // verdict, not where the focus is: the focus it sent back lands only when
    // the window manager makes the window active again, after its message box.
    parkFocus();
    if (m_refusedCapcode.field == field && m_refusedCapcode.stillShown()) return;
    const int next = nv::nextCapcodeKey(key);
    if (nv::pageOfKey(next) != nv::pageOfKey(key)) pacCapMsg->setCurrentWidget(keyPage(*this, nv::pageOfKey(next)));
    edtAddr.with(next, [](QLineEdit& c) { c.setFocus(Qt::OtherFocusReason); });
}

void TForm1::edtAddrExit(QObject* Sender) { capcodeExit(Sender, nv::tagOf(Sender)); }

void TForm1::edtAddr51Enter(QObject* Sender) { edtAddrEnter(Sender); }

void TForm1::edtAddr51KeyPress(QObject* Sender, QChar& Key) {
    if (QLineEdit* field = lineEditOf(Sender)) capcodeGuard(*this, *field, Key);
}

void TForm1::edtAddr51Exit(QObject* Sender) { capcodeExit(Sender, nv::kLedCapcodeIndex); }

void TForm1::edtAddr52Exit(QObject* Sender) { capcodeExit(Sender, nv::kTimeoutCapcodeIndex); }

// ------------------------------------------------- per-key lists and boxes

void TForm1::cboType17Click(QObject* Sender) {
    auto* list = qobject_cast<QComboBox*>(Sender);
    const int key = nv::tagOf(Sender);
    if (list == nullptr || key < 0 || key >= nv::kKeyCount) return;
    if (nv::codeAtPosition(nv::kMessageTypes, list->currentIndex()) < 0) return;
    nv::applyMessageType(m_image, key, list->currentIndex());
    memCanMsg.with(key, [](nv::MemoEdit& c) { c.setText(QString()); });
    edtCanLen.with(key, [](QLineEdit& c) { c.setText(QStringLiteral("0")); });
    showMessageLengths(*this);
}

void TForm1::cboFunBit1Click(QObject* Sender) {
    if (auto* list = qobject_cast<QComboBox*>(Sender))
        nv::applyFunctionBits(m_image, nv::tagOf(Sender), list->currentIndex());
}

void TForm1::chkCan17Click(QObject* Sender) {
    auto* box = qobject_cast<QCheckBox*>(Sender);
    if (box == nullptr) return;
    const int key = nv::tagOf(Sender);
    const bool checked = box->isChecked();
    nv::applyCanned(m_image, key, checked);
    memCanMsg.with(key, [&](nv::MemoEdit& c) {
        c.setEnabled(checked);
        if (!checked) c.setText(QString());
    });
    if (!checked) showMessageLengths(*this);
}

void TForm1::cboBaudClick(QObject* /*Sender*/) { nv::applyBaud(m_image, cboBaud->currentIndex()); }

// ------------------------------------------------------------ message memos

void TForm1::unitTextRefused(char32_t character) {
    m_prompter.showBox(nv::refusedCharacterMessage(character), nv::kWarningCaption, nv::BoxIcon::Exclamation,
                       nv::BoxButtons::Ok);
}

void TForm1::memCanMsg17KeyPress(QObject* Sender, QChar& Key) {
    const int key = nv::tagOf(Sender);
    QComboBox* type = cboType.at(key);
    const bool numeric = type != nullptr && nv::codeAtPosition(nv::kMessageTypes, type->currentIndex()) == 2;
    if (!numeric || isDeleteKey(Key)) return;
    const char typed = Key.unicode() < 0x100 ? static_cast<char>(Key.unicode()) : '\0';
    if (typed != '\0' && nv::numericMessageAccepts(typed)) return;
    m_prompter.showBox(nv::kNumericOnlyMessage, nv::kWarningCaption, nv::BoxIcon::Stop, nv::BoxButtons::Ok);
    Key = QChar();
}

void TForm1::memCanMsg17KeyDown(QObject* Sender, int& /*Key*/, Qt::KeyboardModifiers /*Shift*/) {
    auto* memo = qobject_cast<nv::MemoEdit*>(Sender);
    if (memo == nullptr || memo->textLength() <= static_cast<int>(nv::kMessageMaxLength)) return;
    m_prompter.showBox(nv::kMessageTooLongMessage, nv::kMessageTooLongCaption, nv::BoxIcon::Exclamation,
                       nv::BoxButtons::Ok);
    refocus(memo);
}

void TForm1::memCanMsg17KeyUp(QObject* Sender, int& /*Key*/, Qt::KeyboardModifiers /*Shift*/) {
    auto* memo = qobject_cast<nv::MemoEdit*>(Sender);
    if (memo == nullptr) return;
    edtCanLen.with(nv::tagOf(Sender), [&](QLineEdit& c) { c.setText(numberText(memo->textLength())); });
}

void TForm1::memCanMsg17Exit(QObject* Sender) {
    auto* memo = qobject_cast<nv::MemoEdit*>(Sender);
    if (memo == nullptr) return;
    const int key = nv::tagOf(Sender);
    const std::string text = bytesOf(memo->text());
    const std::size_t stored = nv::storeMessage(m_image, key, text);
    // A text that did not fit the slot is shown as it was kept, so the memo
    // never claims more than the unit will get.
    if (stored < text.size()) memo->setText(textOf(nv::slotText(m_image, key)));
    showMessageLengths(*this);
}

// ------------------------------------------------------- configuration page

void TForm1::cboTimeoutClick(QObject* Sender) { configListClick(*this, Sender, nv::ConfigList::KeyTimeout); }
void TForm1::cboRepTimeClick(QObject* Sender) { configListClick(*this, Sender, nv::ConfigList::KeyRepeatTime); }
void TForm1::cboTimeout1Click(QObject* Sender) { configListClick(*this, Sender, nv::ConfigList::FKeyTimeout); }
void TForm1::cboRepTime1Click(QObject* Sender) { configListClick(*this, Sender, nv::ConfigList::FKeyRepeatTime); }
void TForm1::cboLEDModeClick(QObject* Sender) { configListClick(*this, Sender, nv::ConfigList::LedMode); }
void TForm1::cboHeartBeatClick(QObject* Sender) { configListClick(*this, Sender, nv::ConfigList::Heartbeat); }
void TForm1::cboExpansClick(QObject* Sender) { configListClick(*this, Sender, nv::ConfigList::ExpansionNo); }

void TForm1::chkCtl1Click(QObject* Sender) { configSwitchClick(*this, Sender, nv::ConfigSwitch::InvertPolarity); }
void TForm1::chkCtl2Click(QObject* Sender) { configSwitchClick(*this, Sender, nv::ConfigSwitch::BeepOff); }
void TForm1::chkCtl5Click(QObject* Sender) { configSwitchClick(*this, Sender, nv::ConfigSwitch::TimeoutLedOff); }
void TForm1::chkWaveOutClick(QObject* Sender) { configSwitchClick(*this, Sender, nv::ConfigSwitch::WaveOut128Hz); }
void TForm1::chkCPanelClick(QObject* Sender) { configSwitchClick(*this, Sender, nv::ConfigSwitch::CancelPanel); }
void TForm1::chkSTEClick(QObject* Sender) { configSwitchClick(*this, Sender, nv::ConfigSwitch::SendTwice); }

void TForm1::chkCtl3Click(QObject* Sender) {
    configSwitchClick(*this, Sender, nv::ConfigSwitch::LedMessageEnable);
    enableMessageFields(*this);
}

void TForm1::chkCtl4Click(QObject* Sender) {
    configSwitchClick(*this, Sender, nv::ConfigSwitch::TimeoutMessageEnable);
    enableMessageFields(*this);
}

void TForm1::edtOnStringExit(QObject* /*Sender*/) {
    nv::applyHeadText(m_image, nv::HeadText::Led, bytesOf(edtOnString->text()));
}

void TForm1::edtTimeoutMsgExit(QObject* /*Sender*/) {
    nv::applyHeadText(m_image, nv::HeadText::Timeout, bytesOf(edtTimeoutMsg->text()));
}

// ---------------------------------------------------------- frequency field

void TForm1::edtDelay1Enter(QObject* /*Sender*/) { edtNewFreq->clear(); }

void TForm1::edtDelayKeyPress(QObject* /*Sender*/, QChar& Key) {
    if (Key == QChar(nv::kEnterKey)) {
        Key = QChar();
        parkFocus();
        return;
    }
    if (isDeleteKey(Key)) return;
    const char typed = Key.unicode() < 0x80 ? static_cast<char>(Key.unicode()) : '\0';
    if (typed != '\0' && nv::frequencyFieldAccepts(typed)) return;
    m_prompter.showBox(nv::kFrequencyDigitsMessage, nv::kWarningCaption, nv::BoxIcon::Stop, nv::BoxButtons::Ok);
    Key = QChar();
}

// ------------------------------------------------------------------ refresh

void TForm1::refreshKeyFields() {
    const auto entry = [this](int k) -> const nv::KeyEntry& { return m_image.keyTable[static_cast<std::size_t>(k)]; };
    for (int k = 0; k < nv::kKeyCount; ++k)
        edtAddr.with(k, [&](QLineEdit& c) { c.setText(textOf(nv::capcodeText(m_image, k))); });
    for (int k = 0; k < nv::kKeyCount; ++k)
        showPosition(cboType.at(k), nv::positionOfCode(nv::kMessageTypes, entry(k).messageType));
    showPosition(cboBaud, nv::positionOfCode(nv::kBaudCodes, entry(0).baudCode));
    for (int k = 0; k < nv::kKeyCount; ++k)
        showPosition(cboFunBit.at(k), nv::positionOfCode(nv::kFunctionBits, entry(k).functionBits));
    for (int k = 0; k < nv::kKeyCount; ++k) {
        // A box that changes state runs its click rule, so a key losing its
        // canned flag has its message cleared before the steps below show it.
        QCheckBox* box = chkCan.at(k);
        if (box == nullptr) continue;
        setBoxChecked(box, entry(k).canned == 1);
        memCanMsg.with(k, [&](nv::MemoEdit& c) { c.setEnabled(box->isChecked()); });
    }
    showMessageLengths(*this);
    for (int k = 0; k < nv::kKeyCount; ++k)
        memCanMsg.with(k, [&](nv::MemoEdit& c) { c.setText(textOf(nv::slotText(m_image, k))); });
}

void TForm1::refreshConfigPage() {
    // Lists of step 1 and 4 write their position's code back, so a code
    // missing from the table is replaced by the one the list already shows.
    const auto showAndWriteBack = [this](QComboBox* list, nv::ConfigList which) {
        const int position = nv::configListPosition(m_image, which);
        if (position >= 0) list->setCurrentIndex(position);
        configListClick(*this, list, which);
    };
    showAndWriteBack(cboTimeout, nv::ConfigList::KeyTimeout);
    showAndWriteBack(cboRepTime, nv::ConfigList::KeyRepeatTime);
    showAndWriteBack(cboHeartBeat, nv::ConfigList::Heartbeat);
    edtTimeoutMsg->setText(textOf(nv::headText(m_image, nv::HeadText::Timeout)));
    edtOnString->setText(textOf(nv::headText(m_image, nv::HeadText::Led)));
    showPosition(cboExpans, nv::configListPosition(m_image, nv::ConfigList::ExpansionNo));
    showAndWriteBack(cboTimeout1, nv::ConfigList::FKeyTimeout);
    showAndWriteBack(cboRepTime1, nv::ConfigList::FKeyRepeatTime);
    showPosition(cboLEDMode, nv::configListPosition(m_image, nv::ConfigList::LedMode));
    setBoxChecked(chkSTE, nv::configSwitchChecked(m_image, nv::ConfigSwitch::SendTwice));
    showCapcodesOfKind(*this, nv::kLedCapcodeIndex);

    const std::pair<QCheckBox*, nv::ConfigSwitch> boxes[] = {
        {chkCtl1, nv::ConfigSwitch::InvertPolarity},
        {chkCtl2, nv::ConfigSwitch::BeepOff},
        {chkCtl3, nv::ConfigSwitch::LedMessageEnable},
        {chkCtl4, nv::ConfigSwitch::TimeoutMessageEnable},
        {chkCtl5, nv::ConfigSwitch::TimeoutLedOff},
        {chkCPanel, nv::ConfigSwitch::CancelPanel},
        {chkWaveOut, nv::ConfigSwitch::WaveOut128Hz},
    };
    // Each box is read from the image as it stands when its turn comes: a box
    // that changes state writes its own field, never another's.
    for (const auto& [box, sw] : boxes) setBoxChecked(box, nv::configSwitchChecked(m_image, sw));
    enableMessageFields(*this);
}

void TForm1::refreshWindowFromImage() {
    unpackRegisters();
    fillBitGrid();
    refreshSystemPage();
    refreshKeyFields();
    showFrequency();
    refreshConfigPage();
}
