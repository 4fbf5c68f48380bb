// The frequency field and the register settings file, as the window uses them.
//
// PLACEHOLDER: the bodies below are empty call points; the synthesizer work of
// issue 6 plugs in here.

#include "shell/tform1.h"

void TForm1::edtNewFreqExit(QObject* /*Sender*/) {}  // issue 6
void TForm1::showFrequency() {}                      // issue 6
void TForm1::loadRegisterSettings() {}               // issue 6
void TForm1::packRegisters() {}                      // issue 6
void TForm1::unpackRegisters() {}                    // issue 6
void TForm1::restoreFactoryRegisters() {}            // issue 6
void TForm1::saveRegisterSettings() {}               // issue 6
