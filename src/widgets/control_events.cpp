#include "widgets/control_events.h"

#include "widgets/startup_sequence.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QTimer>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QWidget>

namespace nv {

namespace {

// The character a key press types, as a key-press handler sees it.
QChar typedChar(const QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Backspace: return QChar('\b');
    case Qt::Key_Return:
    case Qt::Key_Enter: return QChar('\r');
    case Qt::Key_Escape: return QChar(0x1B);
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return {};
    default: break;
    }
    return event->text().isEmpty() ? QChar() : event->text().at(0);
}

QKeyEvent keyEventFor(QChar ch) {
    if (ch == QChar('\b')) return {QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier, QStringLiteral("\b")};
    if (ch == QChar('\r')) return {QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QStringLiteral("\r")};
    const int key = ch.isLetterOrNumber() ? ch.toUpper().unicode() : ch.unicode();
    return {QEvent::KeyPress, key, Qt::NoModifier, QString(ch)};
}

bool isInActiveWindow(const QObject* control) {
    const auto* widget = qobject_cast<const QWidget*>(control);
    return widget == nullptr || widget->isActiveWindow();
}

// Qt gives the focus before it sends the focus event, so a real enter finds
// the control holding it.
bool holdsFocus(const QObject* control) {
    const auto* widget = qobject_cast<const QWidget*>(control);
    return widget == nullptr || widget->hasFocus();
}

} // namespace

ControlEvents::ControlEvents(ErrorReport reportError, QObject* parent)
    : QObject(parent), m_reportError(std::move(reportError)) {}

void ControlEvents::bind(QObject* control, const ControlHandlers& handlers) {
    const bool known = m_handlers.contains(control);
    ControlHandlers& h = m_handlers[control];
    const bool hadClick = static_cast<bool>(h.click);
    auto take = [](auto& into, const auto& from) {
        if (from) into = from;
    };
    take(h.enter, handlers.enter);
    take(h.exit, handlers.exit);
    take(h.click, handlers.click);
    take(h.keyPress, handlers.keyPress);
    take(h.keyDown, handlers.keyDown);
    take(h.keyUp, handlers.keyUp);
    take(h.mouseMove, handlers.mouseMove);
    if (!known) control->installEventFilter(this);
    if (hadClick || !h.click) return;
    if (auto* list = qobject_cast<QComboBox*>(control)) {
        // A list's click means the user changed its selection. Qt also reports
        // the user choosing the item already shown (activated without a change),
        // which must not run the rule: choosing the baud rate already shown
        // would overwrite codes that differ between keys, choosing the type a
        // key already has would clear its message. A change made by the user
        // comes just before its activation, within the same event; one made by
        // the program is forgotten at the next turn of the event loop.
        connect(list, &QComboBox::currentIndexChanged, this, [this, list] {
            m_changedList = list;
            QTimer::singleShot(0, this, [this, list] {
                if (m_changedList == list) m_changedList = nullptr;
            });
        });
        connect(list, &QComboBox::activated, this, [this, list] {
            if (m_changedList != list) return;
            m_changedList = nullptr;
            runClick(list);
        });
    } else if (auto* box = qobject_cast<QCheckBox*>(control)) {
        connect(box, &QCheckBox::clicked, this, [this, box] { runClick(box); });
    }
}

void ControlEvents::guarded(const std::function<void()>& handler) {
    runSequence({{"handler", handler}}, m_reportError);
    if (m_afterEach) runSequence({{"after", m_afterEach}}, m_reportError);
}

void ControlEvents::runClick(QObject* control) {
    const auto it = m_handlers.constFind(control);
    if (it == m_handlers.constEnd() || !it->click) return;
    const auto handler = it->click;
    guarded([&] { handler(control); });
}

void ControlEvents::setBoxChecked(QCheckBox* box, bool checked) {
    if (box == nullptr || box->isChecked() == checked) return;
    box->setChecked(checked);
    runClick(box);
}

void ControlEvents::refocus(QWidget* control) {
    if (control == nullptr) return;
    // A leave check runs while the focus is already on its way to the control
    // the user went for. That control was never entered, so sending the focus
    // back is no leave of it either: it must not run its leave rule on a text
    // it never cleared.
    QWidget* const onItsWay = QApplication::focusWidget();
    m_exitSuppressedFor = onItsWay != control && onItsWay != m_entered ? onItsWay : nullptr;
    m_enterSuppressedFor = control;
    control->setFocus(Qt::OtherFocusReason);
    m_enterSuppressedFor = nullptr;
    m_exitSuppressedFor = nullptr;
}

bool ControlEvents::keyPressed(QObject* watched, const ControlHandlers& h, QKeyEvent* event) {
    if (h.keyDown) {
        int key = event->key();
        guarded([&] { h.keyDown(watched, key, event->modifiers()); });
        if (key == 0) return true;
    }
    if (!h.keyPress) return false;
    const QChar typed = typedChar(event);
    if (typed.isNull()) return false;
    QChar key = typed;
    guarded([&] { h.keyPress(watched, key); });
    if (key == typed) return false;
    if (!key.isNull()) {
        QKeyEvent replacement = keyEventFor(key);
        m_replayingKey = true;
        QCoreApplication::sendEvent(watched, &replacement);
        m_replayingKey = false;
    }
    return true;
}

bool ControlEvents::eventFilter(QObject* watched, QEvent* event) {
    if (m_replayingKey) return false;
    const auto it = m_handlers.constFind(watched);
    if (it == m_handlers.constEnd()) return false;
    const ControlHandlers h = *it;  // a handler may rebind while it runs

    switch (event->type()) {
    case QEvent::FocusIn:
    case QEvent::FocusOut: {
        // Switching to another window, opening a popup or going to the menu
        // bar is no enter or leave: only focus moving between the window's own
        // controls is.
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason ||
            reason == Qt::MenuBarFocusReason)
            break;
        const bool entering = event->type() == QEvent::FocusIn;
        if (entering) m_entered = watched;
        if (entering && watched == m_enterSuppressedFor) break;
        // A dialog being shown hands its remembered focus field a focus event
        // of its own (QDialog::setVisible) without giving it the focus: the
        // user has entered nothing yet. Under X11 the dialog is not active
        // yet then; on Windows, which activates a window as it shows it, it
        // already is, so the field not holding the focus is what tells.
        if (entering && (!isInActiveWindow(watched) || !holdsFocus(watched))) break;
        if (!entering && watched == m_exitSuppressedFor) break;
        if (!entering && m_entered == watched) m_entered = nullptr;
        const auto& handler = entering ? h.enter : h.exit;
        if (handler) guarded([&] { handler(watched); });
        break;
    }
    case QEvent::KeyPress:
        return keyPressed(watched, h, static_cast<QKeyEvent*>(event));
    case QEvent::KeyRelease:
        if (h.keyUp) {
            auto* keyEvent = static_cast<QKeyEvent*>(event);
            int key = keyEvent->key();
            guarded([&] { h.keyUp(watched, key, keyEvent->modifiers()); });
            if (key == 0) return true;
        }
        break;
    case QEvent::MouseMove:
        if (h.mouseMove) {
            // Only the area's own background counts: a move over a control
            // inside it belongs to that control.
            auto* area = qobject_cast<QWidget*>(watched);
            const QPoint at = static_cast<QMouseEvent*>(event)->position().toPoint();
            if (area != nullptr && area->childAt(at) == nullptr) guarded([&] { h.mouseMove(watched); });
        }
        break;
    default: break;
    }
    return false;
}

} // namespace nv
