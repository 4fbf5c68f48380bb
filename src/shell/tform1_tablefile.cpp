// Table files: Open, Save and Restore all factory settings.
//
// PLACEHOLDER: the bodies below are empty call points; the table file work of
// issue 3 plugs in here.

#include "shell/tform1.h"

void TForm1::Open1Click() {}                       // issue 3
void TForm1::Save1Click() {}                       // issue 3
void TForm1::Restoreallfactorysettings1Click() {}  // issue 3
