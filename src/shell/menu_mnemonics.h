#pragma once
// Qt grabs a menu bar mnemonic for every menu of the bar, shown or hidden.
// The window's two File menus (one per mode, one always hidden) share Alt+F,
// which makes the key ambiguous, and Qt then hands each press to the next of
// them in turn, the hidden one included: every other Alt+F did nothing. This
// gives an ambiguous mnemonic to the shown menu that has it.

class QMenuBar;

namespace nv {

void openShownMenuOnAmbiguousMnemonic(QMenuBar& bar);

} // namespace nv
