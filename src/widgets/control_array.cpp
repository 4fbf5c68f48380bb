/*
 * Reads and writes a control's integer "Tag" property, which ControlArray::offer uses to choose
 * the control's slot.
 */
#include "widgets/control_array.h"

#include <QVariant>

namespace nv {

int tagOf(const QObject* control) {
    if (control == nullptr) return -1;
    bool ok = false;
    const int tag = control->property("Tag").toInt(&ok);
    // A missing property or one that does not convert to a number gives -1.
    return ok ? tag : -1;
}

void setTag(QObject* control, int tag) { control->setProperty("Tag", tag); }

} // namespace nv
