#pragma once
// Lets the field being edited be left before the user switches pages. Qt
// moves the focus into the page shown when it was on the page left, which
// would enter a field of the new page by itself (and a capcode field clears
// itself when entered). Leaving the field first, as a click on the page
// control does on the platform the window comes from, keeps the focus out of
// the new page; when the field's leave check sends the user back, the page
// stays.

#include <QObject>

#include <functional>

class QTabWidget;

namespace nv {

class PageSwitchGuard : public QObject {
    Q_OBJECT

public:
    // leaveField moves the focus off the pages (the window's parking field).
    PageSwitchGuard(QTabWidget& pages, std::function<void()> leaveField);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool switchesPage(QObject* watched, QEvent* event) const;
    bool focusOnAPage() const;

    QTabWidget& m_pages;
    std::function<void()> m_leaveField;
};

} // namespace nv
