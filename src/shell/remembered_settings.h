#pragma once
// What the window remembers between runs for the person using it: the COM
// port, its size and place, and the folder of each file dialog. Kept with
// QSettings in the platform's usual place (~/.config/nv820-zeda/nv820-zeda.conf
// on Linux, the registry under HKEY_CURRENT_USER\Software\nv820-zeda on
// Windows), never in the register settings file, which belongs to the unit's
// synthesizer and stays as it is.

#include <QList>
#include <QRect>
#include <QString>

#include <memory>
#include <optional>

class QSettings;

namespace nv {

enum class FileFolder { TableOpen, TableSave, ImageFile };

struct WindowPlace {
    QRect geometry;  // the normal (not maximised) frame geometry
    bool maximized = false;
};

class RememberedSettings {
public:
    // The store of this user on this platform.
    RememberedSettings();
    // Another store (tests: an INI file in a temporary folder).
    explicit RememberedSettings(std::unique_ptr<QSettings> store);
    ~RememberedSettings();

    // 0..15, or nothing when none (or nonsense) was kept.
    std::optional<int> comPortIndex() const;
    void setComPortIndex(int index);

    std::optional<WindowPlace> windowPlace() const;
    void setWindowPlace(const WindowPlace& place);

    // The folder last used by that dialog; empty when none.
    QString folder(FileFolder which) const;
    void setFolder(FileFolder which, const QString& folder);

    // Writes what is pending to the store now.
    void sync();

private:
    std::unique_ptr<QSettings> m_store;
};

// Where a remembered window goes: its saved geometry when the strip along its
// top, where the title bar is, lies far enough on one of the screens to be
// grabbed; nothing when it lies on none of them (a screen since removed), so
// the window opens where it would without a memory.
std::optional<QRect> placeOnScreens(const QRect& saved, const QList<QRect>& screens);

} // namespace nv
