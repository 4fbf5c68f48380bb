#include "widgets/memo_edit.h"

#include <QKeyEvent>
#include <QMimeData>
#include <QTextCursor>
#include <QTextDocumentFragment>

#include <climits>

namespace nv {

namespace {
constexpr int kTextIndent = 2;

int storedLength(const QString& plain) {
    return static_cast<int>(plain.size() + plain.count(QChar('\n')));
}
} // namespace

MemoEdit::MemoEdit(QWidget* parent) : QPlainTextEdit(parent) {
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setTabChangesFocus(true);
    // A one-line memo is barely taller than its font: the document's usual
    // margin all round would push the line's descenders (and the bottom of
    // brackets) below the edge. The text keeps a small gap on the left only.
    document()->setDocumentMargin(0);
    setViewportMargins(kTextIndent, 0, 0, 0);
}

QString MemoEdit::text() const {
    QString plain = toPlainText();
    plain.replace(QChar('\n'), QStringLiteral("\r\n"));
    return plain;
}

void MemoEdit::setText(const QString& text) {
    QString plain = text;
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    setPlainText(plain);
}

int MemoEdit::textLength() const { return storedLength(toPlainText()); }

int MemoEdit::room() const {
    if (m_maxLength <= 0) return INT_MAX;
    const int selected = storedLength(textCursor().selection().toPlainText());
    return m_maxLength - textLength() + selected;
}

void MemoEdit::keyPressEvent(QKeyEvent* event) {
    const bool lineBreak = event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter;
    const QString typed = lineBreak ? QStringLiteral("\n") : event->text();
    const bool inserts = lineBreak || (!typed.isEmpty() && typed.at(0).isPrint());
    // A key whose text is a control character (Escape, Ctrl+G) inserts
    // nothing: only what a key would insert is judged.
    const bool control = !lineBreak && typed.size() == 1 && typed.at(0).category() == QChar::Other_Control;
    if (const std::optional<char32_t> refused = !control && m_refusedIn ? m_refusedIn(typed) : std::nullopt) {
        event->accept();
        emit characterRefused(*refused);
        return;
    }
    if (inserts && storedLength(typed) > room()) {
        event->accept();  // full: the key is dropped, as a limited field does
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void MemoEdit::insertFromMimeData(const QMimeData* source) {
    if (source == nullptr || !source->hasText()) return;
    QString plain = source->text();
    // Typed, a tab, bell or escape inserts nothing; pasted, it would be kept
    // and sent to the unit as it is. Refused as any character the rule
    // refuses; line breaks are the memo's own.
    std::optional<char32_t> refused;
    for (const QChar c : plain)
        if (c.category() == QChar::Other_Control && c != QChar('\n') && c != QChar('\r')) {
            refused = c.unicode();
            break;
        }
    if (!refused && m_refusedIn) refused = m_refusedIn(plain);
    if (refused) {
        emit characterRefused(*refused);
        return;
    }
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // Cut the pasted text to what fits, never splitting a line break's pair.
    const int space = room();
    QString fitting;
    int used = 0;
    for (const QChar c : plain) {
        const int cost = c == QChar('\n') ? 2 : 1;
        if (used + cost > space) break;
        fitting.append(c);
        used += cost;
    }
    textCursor().insertText(fitting);
}

} // namespace nv
