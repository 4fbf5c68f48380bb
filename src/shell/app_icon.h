#pragma once
// The program's icon for every window it shows, dialogs included, on every
// platform: the title bar and the task bar take it from the window, not from
// the program file (on Windows, Qt would look for it in the program's
// resources under a name of its own, and show a generic one without it).

#include <QIcon>

namespace nv {

// The icon in every size packaging/icons has (16 to 256 pixels).
QIcon applicationIcon();

// Gives it to the application, so every window without one of its own shows it.
void useApplicationIcon();

} // namespace nv
