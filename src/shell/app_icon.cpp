/*
 * Builds one icon from the PNG resources in seven sizes and makes it the application's default
 * window icon.
 */
#include "shell/app_icon.h"

#include <QApplication>

namespace nv {

QIcon applicationIcon() {
    QIcon icon;
    for (const int size : {16, 24, 32, 48, 64, 128, 256})
        icon.addFile(QStringLiteral(":/icons/nv820-zeda-%1.png").arg(size), QSize(size, size));
    return icon;
}

void useApplicationIcon() { QApplication::setWindowIcon(applicationIcon()); }

} // namespace nv
