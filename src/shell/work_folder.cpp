/*
 * Finds the user's Documents work folder, then makes and enters it.
 */
#include "shell/work_folder.h"

#include <QDir>
#include <QStandardPaths>

namespace nv {

QString documentsWorkFolder() {
    const QString documents = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (documents.isEmpty()) return {};
    return QDir(documents).filePath(QStringLiteral("NV820 Zeda"));
}

QString enterDocumentsWorkFolder() {
    const QString folder = documentsWorkFolder();
    // Short-circuits: mkpath runs only with a folder name, and setCurrent only once the folder
    // exists.
    if (folder.isEmpty() || !QDir().mkpath(folder) || !QDir::setCurrent(folder)) return {};
    return QDir::currentPath();
}

} // namespace nv
