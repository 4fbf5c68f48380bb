// Link, Reset, Write and Read: the window's side of the device operations.
//
// PLACEHOLDER: the bodies below are empty call points; the device work of
// issue 5 plugs in here.

#include "shell/tform1.h"

void TForm1::btnLinkClick() {}  // issue 5
void TForm1::btResetClick() {}  // issue 5
void TForm1::Write1Click() {}   // issue 5
void TForm1::Read1Click() {}    // issue 5
