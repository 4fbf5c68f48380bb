#pragma once
// A family of controls reached by index (the control's Tag). Slots no control
// fills stay empty, and anything addressed to an empty or out-of-range slot is
// quietly skipped, so a caller never has to guard against a missing control.

#include <QObject>
#include <QString>

#include <algorithm>
#include <vector>

namespace nv {

// The Tag a control carries as its "Tag" property; -1 when it has none.
int tagOf(const QObject* control);
void setTag(QObject* control, int tag);

template <class Control>
class ControlArray {
public:
    ControlArray(const char* prefix, int slotCount)
        : m_prefix(QString::fromLatin1(prefix)), m_slots(static_cast<std::size_t>(slotCount), nullptr) {}

    const QString& prefix() const { return m_prefix; }
    int size() const { return static_cast<int>(m_slots.size()); }

    // The control in slot i, or null for an empty or out-of-range slot.
    Control* at(int i) const {
        if (i < 0 || i >= size()) return nullptr;
        return m_slots[static_cast<std::size_t>(i)];
    }
    Control* operator[](int i) const { return at(i); }

    // Runs f on the control in slot i; does nothing for an empty slot.
    template <class F>
    void with(int i, F&& f) const {
        if (Control* c = at(i)) f(*c);
    }

    // Takes the control when its name begins with the prefix (exact case) and
    // it is of this family's kind; returns whether it did.
    bool offer(QObject* object) {
        if (!object->objectName().startsWith(m_prefix, Qt::CaseSensitive)) return false;
        auto* control = qobject_cast<Control*>(object);
        const int tag = tagOf(object);
        if (control == nullptr || tag < 0 || tag >= size()) return false;
        m_slots[static_cast<std::size_t>(tag)] = control;
        return true;
    }

    void clear() { std::fill(m_slots.begin(), m_slots.end(), nullptr); }

private:
    QString m_prefix;
    std::vector<Control*> m_slots;
};

} // namespace nv
