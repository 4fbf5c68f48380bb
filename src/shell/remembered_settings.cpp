/*
 * Reads and writes the user's remembered window state through one QSettings store, and checks each
 * value as it is read. A COM index outside 0..15 counts as nothing kept, and so does an invalid
 * geometry. placeOnScreens separately decides whether a saved geometry can still be grabbed on the
 * screens now present.
 */
#include "shell/remembered_settings.h"

#include <QSettings>

#include <algorithm>

namespace nv {

namespace {

const char* const kComPortKey = "serial/comPort";
const char* const kGeometryKey = "window/geometry";
const char* const kMaximizedKey = "window/maximized";

// Enough of the title strip to take hold of the window with the mouse.
constexpr int kTitleStripHeight = 24;
// placeOnScreens caps this at the window's width, so a window narrower than 64 pixels needs its
// whole width on screen.
constexpr int kGraspableWidth = 64;
constexpr int kGraspableHeight = 8;

QString folderKey(FileFolder which) {
    switch (which) {
    case FileFolder::TableOpen: return QStringLiteral("folders/tableOpen");
    case FileFolder::TableSave: return QStringLiteral("folders/tableSave");
    case FileFolder::ImageFile: return QStringLiteral("folders/s29Image");
    }
    // Reached only for a value outside the enum, which falls back to the table-open key.
    return QStringLiteral("folders/tableOpen");
}

} // namespace

RememberedSettings::RememberedSettings()
    : m_store(std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("nv820-zeda"),
                                          QStringLiteral("nv820-zeda"))) {}

RememberedSettings::RememberedSettings(std::unique_ptr<QSettings> store) : m_store(std::move(store)) {}

RememberedSettings::~RememberedSettings() = default;

std::optional<int> RememberedSettings::comPortIndex() const {
    bool ok = false;
    const int index = m_store->value(QString::fromLatin1(kComPortKey)).toInt(&ok);
    // This also catches a missing or non-numeric value. The range 0..15 matches the sixteen COM
    // entries.
    if (!ok || index < 0 || index > 15) return std::nullopt;
    return index;
}

void RememberedSettings::setComPortIndex(int index) { m_store->setValue(QString::fromLatin1(kComPortKey), index); }

std::optional<WindowPlace> RememberedSettings::windowPlace() const {
    const QRect geometry = m_store->value(QString::fromLatin1(kGeometryKey)).toRect();
    // A missing key gives a null rectangle, which is invalid.
    if (!geometry.isValid()) return std::nullopt;
    return WindowPlace{geometry, m_store->value(QString::fromLatin1(kMaximizedKey)).toBool()};
}

void RememberedSettings::setWindowPlace(const WindowPlace& place) {
    m_store->setValue(QString::fromLatin1(kGeometryKey), place.geometry);
    m_store->setValue(QString::fromLatin1(kMaximizedKey), place.maximized);
}

QString RememberedSettings::folder(FileFolder which) const { return m_store->value(folderKey(which)).toString(); }

void RememberedSettings::setFolder(FileFolder which, const QString& folder) {
    m_store->setValue(folderKey(which), folder);
}

void RememberedSettings::sync() { m_store->sync(); }

std::optional<QRect> placeOnScreens(const QRect& saved, const QList<QRect>& screens) {
    if (!saved.isValid()) return std::nullopt;
    const QRect titleStrip(saved.left(), saved.top(), saved.width(), kTitleStripHeight);
    for (const QRect& screen : screens) {
        const QRect visible = titleStrip.intersected(screen);
        // For example, a window saved at (100,-20) and 800 wide has a strip from y -20 to 3. On a
        // screen starting at y 0 only 4 rows of it show, fewer than 8, so the window is not placed
        // there.
        if (visible.width() >= std::min(kGraspableWidth, saved.width()) && visible.height() >= kGraspableHeight)
            return saved;
    }
    return std::nullopt;
}

} // namespace nv
