/*
 * Carries out the shared capcode rules on the events a window routes here. enter clears the field,
 * guardKey swaps keys for Backspace past the length limit, and leave stores through
 * applyCapcodeExit or refocuses with the refusal message. A refused field and its text are kept
 * until a later leave succeeds, and refusedStillShown compares them with the current focus and
 * text.
 */
#include "shell/capcode_fields.h"

#include "common/ui_hooks.h"
#include "config/editing_messages.h"
#include "config/editing_rules.h"
#include "shell/cut_paste_guard.h"
#include "widgets/control_events.h"

#include <QLineEdit>

namespace nv {

CapcodeFields::CapcodeFields(UnitImage& image, MessageBoxes& boxes, ControlEvents& events,
                             std::function<void(int)> showKind)
    : m_image(image), m_boxes(boxes), m_events(events), m_showKind(std::move(showKind)) {}

void CapcodeFields::enter(QObject* sender) {
    if (auto* field = qobject_cast<QLineEdit*>(sender)) field->clear();
}

void CapcodeFields::refuseCutPastes(QLineEdit& field) {
    refuseCutInsertions(field, [this] {
        m_boxes.showBox(kCapcodeTooLongMessage, kWarningCaption, BoxIcon::Stop, BoxButtons::RetryCancel);
    });
}

bool CapcodeFields::guardKey(QObject* sender, QChar& key) {
    auto* field = qobject_cast<QLineEdit*>(sender);
    // Only a too-long text is guarded; any other sender or a shorter text lets the key through
    // untouched.
    if (field == nullptr || !capcodeTextTooLong(static_cast<std::size_t>(field->text().size()))) return false;
    // A Backspace on a too-long text trims it without a box; any other key shows the warning
    // first.
    if (key != QChar(kBackspaceKey))
        m_boxes.showBox(kCapcodeTooLongMessage, kWarningCaption, BoxIcon::Stop, BoxButtons::RetryCancel);
    key = QChar(kBackspaceKey);
    return true;
}

void CapcodeFields::leave(QObject* sender, int fieldIndex) {
    auto* field = qobject_cast<QLineEdit*>(sender);
    if (field == nullptr) return;
    const CapcodeVerdict verdict =
        applyCapcodeExit(m_image, fieldIndex, field->text().toLatin1().toStdString());
    if (const char* message = verdict.message()) {
        m_refusedField = field;
        m_refusedText = field->text();
        m_boxes.showMessage(message);
        m_events.refocus(field);
        return;
    }
    m_refusedField = nullptr;
    m_refusedText.clear();
    m_showKind(fieldIndex);
}

bool CapcodeFields::refusedStillShown() const {
    // The QPointer becomes null if the field is destroyed, so the check then fails instead of
    // touching it.
    return m_refusedField != nullptr && m_refusedField->window()->focusWidget() == m_refusedField &&
           m_refusedField->text() == m_refusedText;
}

bool CapcodeFields::refusedStillShown(const QLineEdit* field) const {
    return m_refusedField == field && refusedStillShown();
}

} // namespace nv
