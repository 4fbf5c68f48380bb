#pragma once
// Where the window works when its menu entry starts it: the folder
// "NV820 Zeda" in the Documents of the user who runs it, made when missing.
// The program keeps NV8202485E.ini in the folder it works in; a folder fixed
// when the program was installed would be the installing account's (an
// administrator's, or SYSTEM's under a deployment tool), so every user
// resolves their own here, at each start.

#include <QString>

namespace nv {

// The folder for the user running the program, as the platform names its
// documents folder (Windows' Documents known folder, XDG's on Linux).
QString documentsWorkFolder();

// Makes that folder when missing and enters it (the current folder, which
// the window records as its start folder). Returns the folder entered, or
// an empty text when it could not be made or entered: the program then stays
// where it was started.
QString enterDocumentsWorkFolder();

} // namespace nv
