#include "shell/page_switch_guard.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QStackedWidget>
#include <QTabBar>
#include <QTabWidget>

namespace nv {

PageSwitchGuard::PageSwitchGuard(QTabWidget& pages, std::function<void()> leaveField)
    : QObject(&pages), m_pages(pages), m_leaveField(std::move(leaveField)) {
    m_pages.installEventFilter(this);
    m_pages.tabBar()->installEventFilter(this);
}

// The user's ways to another page: a click on another tab, the wheel over
// the tabs, Ctrl+Tab and Ctrl+Shift+Tab inside the page control. Only these
// events touch the page control: the filter also sees the events of its
// destruction.
bool PageSwitchGuard::switchesPage(QObject* watched, QEvent* event) const {
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* tabs = qobject_cast<QTabBar*>(watched);
        const auto* press = static_cast<QMouseEvent*>(event);
        if (tabs == nullptr || press->button() != Qt::LeftButton) return false;
        const int tab = tabs->tabAt(press->position().toPoint());
        return tab >= 0 && tab != tabs->currentIndex();
    }
    case QEvent::Wheel: return qobject_cast<QTabBar*>(watched) != nullptr;
    case QEvent::KeyPress: {
        const auto* key = static_cast<QKeyEvent*>(event);
        return watched == &m_pages && (key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) &&
               key->modifiers().testFlag(Qt::ControlModifier);
    }
    default: return false;
    }
}

bool PageSwitchGuard::focusOnAPage() const {
    const QWidget* focus = m_pages.window()->focusWidget();
    const QWidget* page = m_pages.currentWidget();
    return focus != nullptr && page != nullptr && page->isAncestorOf(focus);
}

bool PageSwitchGuard::eventFilter(QObject* watched, QEvent* event) {
    if (!switchesPage(watched, event) || !focusOnAPage()) return false;
    m_leaveField();
    // Still on the page: the field refused its text and kept the user there.
    return focusOnAPage();
}

} // namespace nv
