#pragma once
// Turns Qt's events on the window's controls into the handler calls the window
// is written in: enter and leave (focus moving between the window's own
// controls), key press with a character the handler may swallow or replace,
// key down and up, click (a user's choice in a list or click on a box) and
// mouse moves over an area's own background. An error escaping a handler is
// reported instead of unwinding through Qt.

#include <QObject>
#include <QHash>
#include <QPointer>

#include <functional>
#include <string>

class QCheckBox;
class QKeyEvent;
class QWidget;

namespace nv {

struct ControlHandlers {
    using Notify = std::function<void(QObject* sender)>;
    // Set key to a null QChar to swallow it, or to another character to type that instead.
    using KeyPress = std::function<void(QObject* sender, QChar& key)>;
    // Set key to 0 to swallow the key.
    using Key = std::function<void(QObject* sender, int& key, Qt::KeyboardModifiers shift)>;

    Notify enter;
    Notify exit;
    Notify click;
    KeyPress keyPress;
    Key keyDown;
    Key keyUp;
    Notify mouseMove;
};

class ControlEvents : public QObject {
    Q_OBJECT

public:
    using ErrorReport = std::function<void(const std::string& message)>;
    explicit ControlEvents(ErrorReport reportError, QObject* parent = nullptr);

    // Handlers given later for the same control add to (and replace) earlier ones.
    void bind(QObject* control, const ControlHandlers& handlers);
    void unbindAll() { m_handlers.clear(); }

    // Runs the control's click handler, as a user's click would.
    void runClick(QObject* control);
    // Sets a box programmatically and runs its click handler exactly when its
    // state changes.
    void setBoxChecked(QCheckBox* box, bool checked);
    // Gives a control the focus without running its enter handler.
    void refocus(QWidget* control);
    // Runs a handler; an error escaping it is reported.
    void guarded(const std::function<void()>& handler);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool keyPressed(QObject* watched, const ControlHandlers& h, QKeyEvent* event);

    ErrorReport m_reportError;
    QHash<QObject*, ControlHandlers> m_handlers;
    QObject* m_enterSuppressedFor = nullptr;
    QObject* m_exitSuppressedFor = nullptr;
    // The control entered last and not left since; the others have not been entered.
    QPointer<QObject> m_entered;
    bool m_replayingKey = false;
    // The list whose selection changed in the event being handled, if any.
    QPointer<QObject> m_changedList;
};

} // namespace nv
