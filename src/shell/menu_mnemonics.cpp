/*
 * Makes Alt+letter open the shown menu even when several menus of the bar claim that letter. An
 * event filter owned by the bar lets unambiguous shortcuts and other events through to Qt. It
 * answers an ambiguous one by opening the first visible, enabled menu whose caption carries the
 * key.
 */
#include "shell/menu_mnemonics.h"

#include <QAction>
#include <QMenuBar>
#include <QShortcutEvent>

namespace nv {

namespace {

class AmbiguousMnemonicFilter : public QObject {
public:
    explicit AmbiguousMnemonicFilter(QMenuBar& bar) : QObject(&bar), m_bar(bar) {}

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != &m_bar || event->type() != QEvent::Shortcut) return false;
        const auto* shortcut = static_cast<QShortcutEvent*>(event);
        if (!shortcut->isAmbiguous()) return false;
        for (QAction* action : m_bar.actions()) {
            // A hidden or disabled menu, or a plain action on the bar, never takes the key, even
            // with the same mnemonic.
            if (!action->isVisible() || !action->isEnabled() || action->menu() == nullptr) continue;
            if (QKeySequence::mnemonic(action->text()) != shortcut->key()) continue;
            // Returning true after opening the menu stops Qt from handing the press on to the next
            // holder of the key.
            m_bar.setActiveAction(action);
            return true;
        }
        return false;
    }

private:
    QMenuBar& m_bar;
};

} // namespace

void openShownMenuOnAmbiguousMnemonic(QMenuBar& bar) { bar.installEventFilter(new AmbiguousMnemonicFilter(bar)); }

} // namespace nv
