// Program > Serial Ports...: choosing the serial adapter from the window.

#include "shell/tform1.h"

#include "link/gui/serial_ports_dialog.h"
#include "link/port_names.h"
#include "shell/port_label.h"

void TForm1::SerialPorts1Click() {
    // Made anew at each opening: it lists what is plugged in now.
    nv::SerialPortsDialog dialog(prompter(), nv::defaultPortsFolder(), nv::SerialDeviceSource{}, this);
    dialog.exec();
    lblPortTarget->refresh();
}
