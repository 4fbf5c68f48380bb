// What each key control accepts and writes is decided by the editing rules in
// config/; this file carries values between those rules and the widgets.

#include "shell/key_pages.h"

#include "common/ui_hooks.h"
#include "config/editing_rules.h"
#include "config/unit_model.h"
#include "shell/capcode_fields.h"
#include "shell/code_list_items.h"
#include "shell/unit_text_guard.h"
#include "widgets/control_building.h"
#include "widgets/control_events.h"
#include "widgets/design_font.h"
#include "widgets/memo_edit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTabWidget>

#include <algorithm>

namespace nv {

namespace {

constexpr int kTypeListWidest = 106;  // from x 163, clear of the function-bit lists at 273

// Texts in the image are single bytes of the unit's code page (Windows-1252);
// the memos hold only characters it has (unit_text_guard).
std::string bytesOf(const QString& text) { return unitBytesOf(text); }

QString textOf(const std::string& bytes) { return textOfUnitBytes(bytes); }

QString keyName(int key) { return QString::fromStdString(keyLabel(key)); }

// Some platforms report the Delete key with the character DEL. It edits the
// text rather than typing into it, so the character filter lets it through.
bool isDeleteKey(QChar key) { return key == QChar(0x7F); }

// A list shows the position, or nothing when the value has no item.
void showPosition(QComboBox* list, int position) {
    if (list == nullptr) return;
    list->setCurrentIndex(position >= 0 && position < list->count() ? position : -1);
}

} // namespace

KeyPage pageOfKey(int key) { return static_cast<KeyPage>(keyPageOf(key)); }

int nextCapcodeKey(int key) { return (key + 1) % kKeyCount; }

KeyPages::KeyPages(UnitImage& image, MessageBoxes& boxes, ControlEvents& events, CapcodeFields& capcodes,
                   std::function<void()> parkFocus)
    : m_image(image), m_boxes(boxes), m_events(events), m_capcodes(capcodes), m_parkFocus(std::move(parkFocus)) {}

// ---------------------------------------------------------------- building

void KeyPages::build(QTabWidget& tabs, QWidget& database1, QWidget& database2, QWidget& functionKeys) {
    m_tabs = &tabs;
    m_pages[0] = &database1;
    m_pages[1] = &database2;
    m_pages[2] = &functionKeys;
    const auto& spans = kUnitModel.keyPages;
    m_groups[0] = buildRows(database1, spans[0].firstKey, spans[0].keyCount, 385);
    m_groups[0]->setObjectName(QStringLiteral("grpKeys1"));
    m_groups[1] = buildRows(database2, spans[1].firstKey, spans[1].keyCount, 385);
    m_groups[1]->setObjectName(QStringLiteral("grpKeys2"));
    m_groups[2] = buildRows(functionKeys, spans[2].firstKey, spans[2].keyCount, 182);
    m_groups[2]->setObjectName(QStringLiteral("grpKeysF"));
}

QGroupBox* KeyPages::buildRows(QWidget& page, int firstKey, int keyCount, int groupHeight) {
    auto* group = place(new QGroupBox(&page), nullptr, 3, 3, 775, groupHeight);
    const QFont headingFont = fontOf("Courier New", 15, true);
    const QColor blue(Qt::blue);
    auto heading = [&](const char* text, int left, int top) {
        QLabel* label = addLabel(group, QString::fromLatin1(text), left, top, headingFont);
        paintText(label, QPalette::WindowText, blue);
        return label;
    };
    heading("Index", 10, 23);
    heading("Address", 78, 23);
    heading("Type", 180, 23);
    heading("FunBit", 274, 23);
    heading("Canned", 349, 23);
    heading("Length", 418, 23);
    heading("Content", 605, 23);

    for (int r = 0; r < keyCount; ++r) {
        const int key = firstKey + r;
        const int n = key + 1;
        const int y = 50 + 40 * r;
        const QByteArray suffix = QByteArray::number(n);

        QLabel* index = heading(keyName(key).toLatin1().constData(), 23, y + 4);
        index->setObjectName(QStringLiteral("lblIndex%1").arg(n));

        QLineEdit* address = addEdit(group, ("edtAddr" + suffix).constData(), 7, 74, y, 67, 26);
        address->setFont(fontOf("Microsoft Sans Serif", 15));
        address->setText(QStringLiteral("1234560"));

        QComboBox* type = addList(group, ("cboType" + suffix).constData(), listItems(kMessageTypes), 0, 163, y, 85, 25);
        type->setFont(fontOf("Courier New", 15));
        // At the design width the list cuts "Numeric" short (its arrow takes
        // more room than on the platform it was drawn for): it takes the width
        // its items ask for, up to the gap before the next column.
        type->resize(std::clamp(type->sizeHint().width(), type->width(), kTypeListWidest), type->height());

        QComboBox* funBit =
            addList(group, ("cboFunBit" + suffix).constData(), listItems(kFunctionBits), 0, 273, y, 60, 23);
        funBit->setFont(fontOf("Courier New", 12));

        auto* canned = place(new QCheckBox(group), ("chkCan" + suffix).constData(), 368, y, 24, 17);

        QLineEdit* length = addEdit(group, ("edtCanLen" + suffix).constData(), 0, 426, y, 30, 20);
        length->setMaxLength(32767);
        length->setFrame(false);
        length->setEnabled(false);
        length->setFont(headingFont);
        paintText(length, QPalette::Base, QColor(Qt::white));
        paintText(length, QPalette::Text, blue);

        // Key 11's memo has always carried this name; other code finds it by it.
        const QByteArray memoName = n == 11 ? QByteArray("memCanMsg111") : "memCanMsg" + suffix;
        auto* memo = place(new MemoEdit(group), memoName.constData(), 485, y, 280, 22);
        memo->setMaxLength(80);
        memo->setFont(fontOf("Courier New", 15));

        for (QObject* control : {static_cast<QObject*>(address), static_cast<QObject*>(type),
                                 static_cast<QObject*>(funBit), static_cast<QObject*>(canned),
                                 static_cast<QObject*>(length), static_cast<QObject*>(memo)})
            setTag(control, key);
    }
    return group;
}

void KeyPages::buildBaudList(QWidget& row) {
    m_baud = addList(&row, "cboBaud", listItems(kBaudCodes), 2, 44, 16, 101, 21);
}

void KeyPages::collect(QObject& window) {
    edtAddr.clear();
    edtCanLen.clear();
    cboType.clear();
    cboFunBit.clear();
    chkCan.clear();
    memCanMsg.clear();
    // Depth-first in creation order: the order the window owns its controls.
    for (QObject* object : window.findChildren<QObject*>()) {
        edtAddr.offer(object) || cboType.offer(object) || cboFunBit.offer(object) || chkCan.offer(object) ||
            edtCanLen.offer(object) || memCanMsg.offer(object);
    }
}

void KeyPages::bind() {
    ControlHandlers address;
    address.enter = [this](QObject* sender) { m_capcodes.enter(sender); };
    address.keyPress = [this](QObject* sender, QChar& key) { capcodeKeyPress(sender, key); };
    address.exit = [this](QObject* sender) { m_capcodes.leave(sender, tagOf(sender)); };
    ControlHandlers memo;
    memo.keyPress = [this](QObject* sender, QChar& key) { messageKeyPress(sender, key); };
    memo.keyDown = [this](QObject* sender, int&, Qt::KeyboardModifiers) { messageKeyDown(sender); };
    memo.keyUp = [this](QObject* sender, int&, Qt::KeyboardModifiers) { messageKeyUp(sender); };
    memo.exit = [this](QObject* sender) { messageExit(sender); };
    auto click = [](ControlHandlers::Notify handler) {
        ControlHandlers h;
        h.click = std::move(handler);
        return h;
    };
    const ControlHandlers type = click([this](QObject* sender) { typeClick(sender); });
    const ControlHandlers funBit = click([this](QObject* sender) { functionBitsClick(sender); });
    const ControlHandlers canned = click([this](QObject* sender) { cannedClick(sender); });

    for (int k = 0; k < kKeyCount; ++k) {
        edtAddr.with(k, [&](QLineEdit& c) {
            m_events.bind(&c, address);
            m_capcodes.refuseCutPastes(c);
        });
        cboType.with(k, [&](QComboBox& c) { m_events.bind(&c, type); });
        cboFunBit.with(k, [&](QComboBox& c) { m_events.bind(&c, funBit); });
        chkCan.with(k, [&](QCheckBox& c) { m_events.bind(&c, canned); });
        memCanMsg.with(k, [&](MemoEdit& c) { m_events.bind(&c, memo); });
    }
    if (m_baud != nullptr) m_events.bind(m_baud, click([this](QObject*) { baudClick(); }));
}

QGroupBox* KeyPages::group(KeyPage page) const { return m_groups[static_cast<int>(page)]; }

// ---------------------------------------------------------- capcode fields

QLineEdit* KeyPages::capcodeField(int key) const { return key < kKeyCount ? edtAddr.at(key) : nullptr; }

void KeyPages::leaveCapcodeField(QLineEdit& field) { m_capcodes.leave(&field, tagOf(&field)); }

void KeyPages::capcodeKeyPress(QObject* sender, QChar& key) {
    auto* field = qobject_cast<QLineEdit*>(sender);
    if (field == nullptr) return;
    if (m_capcodes.guardKey(sender, key)) return;
    if (key != QChar(kEnterKey)) return;

    key = QChar();
    const int index = tagOf(sender);
    // The field's own exit rule runs before anything moves; when it refuses
    // the text the user stays to correct it. Whether it refused is the rule's
    // verdict, not where the focus is: the focus it sent back lands only when
    // the window manager makes the window active again, after its message box.
    m_parkFocus();
    if (m_capcodes.refusedStillShown(field)) return;
    const int next = nextCapcodeKey(index);
    if (pageOfKey(next) != pageOfKey(index) && m_tabs != nullptr)
        m_tabs->setCurrentWidget(m_pages[static_cast<int>(pageOfKey(next))]);
    edtAddr.with(next, [](QLineEdit& c) { c.setFocus(Qt::OtherFocusReason); });
}

void KeyPages::showCapcodes() {
    for (int k = 0; k < kKeyCount; ++k)
        edtAddr.with(k, [&](QLineEdit& c) { c.setText(textOf(capcodeText(m_image, k))); });
}

// ------------------------------------------------- per-key lists and boxes

void KeyPages::typeClick(QObject* sender) {
    auto* list = qobject_cast<QComboBox*>(sender);
    const int key = tagOf(sender);
    if (list == nullptr || key < 0 || key >= kKeyCount) return;
    if (codeAtPosition(kMessageTypes, list->currentIndex()) < 0) return;
    applyMessageType(m_image, key, list->currentIndex());
    memCanMsg.with(key, [](MemoEdit& c) { c.setText(QString()); });
    edtCanLen.with(key, [](QLineEdit& c) { c.setText(QStringLiteral("0")); });
    showMessageLengths();
}

void KeyPages::functionBitsClick(QObject* sender) {
    if (auto* list = qobject_cast<QComboBox*>(sender)) applyFunctionBits(m_image, tagOf(sender), list->currentIndex());
}

void KeyPages::cannedClick(QObject* sender) {
    auto* box = qobject_cast<QCheckBox*>(sender);
    if (box == nullptr) return;
    const int key = tagOf(sender);
    const bool checked = box->isChecked();
    applyCanned(m_image, key, checked);
    memCanMsg.with(key, [&](MemoEdit& c) {
        c.setEnabled(checked);
        if (!checked) c.setText(QString());
    });
    if (!checked) showMessageLengths();
}

void KeyPages::baudClick() { applyBaud(m_image, m_baud->currentIndex()); }

// ------------------------------------------------------------ message memos

void KeyPages::messageKeyPress(QObject* sender, QChar& key) {
    QComboBox* type = cboType.at(tagOf(sender));
    const bool numeric = type != nullptr && codeAtPosition(kMessageTypes, type->currentIndex()) == 2;
    if (!numeric || isDeleteKey(key)) return;
    const char typed = key.unicode() < 0x100 ? static_cast<char>(key.unicode()) : '\0';
    if (typed != '\0' && numericMessageAccepts(typed)) return;
    m_boxes.showBox(kNumericOnlyMessage, kWarningCaption, BoxIcon::Stop, BoxButtons::Ok);
    key = QChar();
}

void KeyPages::messageKeyDown(QObject* sender) {
    auto* memo = qobject_cast<MemoEdit*>(sender);
    if (memo == nullptr || memo->textLength() <= static_cast<int>(kMessageMaxLength)) return;
    m_boxes.showBox(kMessageTooLongMessage, kMessageTooLongCaption, BoxIcon::Exclamation, BoxButtons::Ok);
    m_events.refocus(memo);
}

void KeyPages::messageKeyUp(QObject* sender) {
    auto* memo = qobject_cast<MemoEdit*>(sender);
    if (memo == nullptr) return;
    edtCanLen.with(tagOf(sender), [&](QLineEdit& c) { c.setText(QString::number(memo->textLength())); });
}

void KeyPages::messageExit(QObject* sender) {
    auto* memo = qobject_cast<MemoEdit*>(sender);
    if (memo == nullptr) return;
    const int key = tagOf(sender);
    const std::string text = bytesOf(memo->text());
    const std::size_t stored = storeMessage(m_image, key, text);
    // A text that did not fit the slot is shown as it was kept, so the memo
    // never claims more than the unit will get.
    if (stored < text.size()) memo->setText(textOf(slotText(m_image, key)));
    showMessageLengths();
}

void KeyPages::showMessageLengths() {
    for (int k = 0; k < kKeyCount; ++k)
        edtCanLen.with(k, [&](QLineEdit& c) { c.setText(QString::number(messageLengthByte(m_image, k))); });
}

// ------------------------------------------------------------------ refresh

void KeyPages::refresh() {
    const auto entry = [this](int k) -> const KeyEntry& { return m_image.keyTable[static_cast<std::size_t>(k)]; };
    showCapcodes();
    for (int k = 0; k < kKeyCount; ++k)
        showPosition(cboType.at(k), positionOfCode(kMessageTypes, entry(k).messageType));
    showPosition(m_baud, positionOfCode(kBaudCodes, entry(0).baudCode));
    for (int k = 0; k < kKeyCount; ++k)
        showPosition(cboFunBit.at(k), positionOfCode(kFunctionBits, entry(k).functionBits));
    for (int k = 0; k < kKeyCount; ++k) {
        // A box that changes state runs its click rule, so a key losing its
        // canned flag has its message cleared before the steps below show it.
        QCheckBox* box = chkCan.at(k);
        if (box == nullptr) continue;
        m_events.setBoxChecked(box, entry(k).canned == 1);
        memCanMsg.with(k, [&](MemoEdit& c) { c.setEnabled(box->isChecked()); });
    }
    showMessageLengths();
    for (int k = 0; k < kKeyCount; ++k)
        memCanMsg.with(k, [&](MemoEdit& c) { c.setText(textOf(slotText(m_image, k))); });
}

} // namespace nv
