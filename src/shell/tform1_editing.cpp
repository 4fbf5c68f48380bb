// Editing handlers of the key and configuration controls, and the refresh
// operations that bring the window in line with the image.
//
// PLACEHOLDER: the bodies below are empty call points; the editing rules of
// issue 3 plug in here.

#include "shell/tform1.h"

void TForm1::edtAddrEnter(QObject* /*Sender*/) {}                       // issue 3
void TForm1::edtAddrKeyPress(QObject* /*Sender*/, QChar& /*Key*/) {}    // issue 3
void TForm1::edtAddrExit(QObject* /*Sender*/) {}                        // issue 3
void TForm1::cboType17Click(QObject* /*Sender*/) {}                     // issue 3
void TForm1::cboFunBit1Click(QObject* /*Sender*/) {}                    // issue 3
void TForm1::chkCan17Click(QObject* /*Sender*/) {}                      // issue 3
void TForm1::memCanMsg17KeyPress(QObject* /*Sender*/, QChar& /*Key*/) {}  // issue 3
void TForm1::memCanMsg17KeyDown(QObject* /*Sender*/, int& /*Key*/, Qt::KeyboardModifiers /*Shift*/) {}  // issue 3
void TForm1::memCanMsg17KeyUp(QObject* /*Sender*/, int& /*Key*/, Qt::KeyboardModifiers /*Shift*/) {}    // issue 3
void TForm1::memCanMsg17Exit(QObject* /*Sender*/) {}                    // issue 3
void TForm1::cboBaudClick(QObject* /*Sender*/) {}                       // issue 3
void TForm1::chkCtl1Click(QObject* /*Sender*/) {}                       // issue 3
void TForm1::chkCtl2Click(QObject* /*Sender*/) {}                       // issue 3
void TForm1::chkCtl3Click(QObject* /*Sender*/) {}                       // issue 3
void TForm1::chkCtl4Click(QObject* /*Sender*/) {}                       // issue 3
void TForm1::chkCtl5Click(QObject* /*Sender*/) {}                       // issue 3
void TForm1::chkWaveOutClick(QObject* /*Sender*/) {}                    // issue 3
void TForm1::chkCPanelClick(QObject* /*Sender*/) {}                     // issue 3
void TForm1::chkSTEClick(QObject* /*Sender*/) {}                        // issue 3
void TForm1::cboTimeoutClick(QObject* /*Sender*/) {}                    // issue 3
void TForm1::cboRepTimeClick(QObject* /*Sender*/) {}                    // issue 3
void TForm1::cboTimeout1Click(QObject* /*Sender*/) {}                   // issue 3
void TForm1::cboRepTime1Click(QObject* /*Sender*/) {}                   // issue 3
void TForm1::cboLEDModeClick(QObject* /*Sender*/) {}                    // issue 3
void TForm1::cboHeartBeatClick(QObject* /*Sender*/) {}                  // issue 3
void TForm1::cboExpansClick(QObject* /*Sender*/) {}                     // issue 3
void TForm1::edtAddr51Enter(QObject* /*Sender*/) {}                     // issue 3
void TForm1::edtAddr51KeyPress(QObject* /*Sender*/, QChar& /*Key*/) {}  // issue 3
void TForm1::edtAddr51Exit(QObject* /*Sender*/) {}                      // issue 3
void TForm1::edtAddr52Exit(QObject* /*Sender*/) {}                      // issue 3
void TForm1::edtOnStringExit(QObject* /*Sender*/) {}                    // issue 3
void TForm1::edtTimeoutMsgExit(QObject* /*Sender*/) {}                  // issue 3
void TForm1::edtDelay1Enter(QObject* /*Sender*/) {}                     // issue 3
void TForm1::edtDelayKeyPress(QObject* /*Sender*/, QChar& /*Key*/) {}   // issue 3
void TForm1::refreshKeyFields() {}                                      // issue 3
void TForm1::refreshConfigPage() {}                                     // issue 3
void TForm1::refreshWindowFromImage() {}                                // issue 3
