#pragma once
// A control of a window found by its object name, the name users and files
// see; the test fails when it is missing.

#include <QAction>
#include <QObject>
#include <QString>

#include <gtest/gtest.h>

namespace nv::test {

template <class T>
T* named(const QObject& root, const char* name) {
    T* found = root.findChild<T*>(QString::fromLatin1(name));
    if (found == nullptr) ADD_FAILURE() << "no control named " << name;
    return found;
}

// Runs a window command as its menu item, button or key does: through its
// action, so the window's rule during a transfer applies.
inline void trigger(const QObject& window, const char* action) {
    if (QAction* found = named<QAction>(window, action)) found->trigger();
}

} // namespace nv::test
