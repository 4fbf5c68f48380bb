#pragma once
// "Serial Ports": every serial device present (USB names, serial number,
// by-id path, free or busy), what each COM name leads to, and the command
// that gives the chosen device a COM number by writing the ports-folder link,
// preferring the device's stable /dev/serial/by-id name. A device this user
// may not open gets the advice how to be allowed; a COM name already taken
// by a link is replaced only after asking (Enter answers No), anything else
// there never; a device given a second number is told so; a device unplugged
// meanwhile is reported and the list refreshed. Remove takes a COM name's
// link away again.

#include "link/serial_devices.h"

#include <QDialog>

#include <functional>
#include <string>
#include <vector>

class QComboBox;
class QLabel;
class QListWidget;
class QPushButton;
class QTreeWidget;

namespace nv {

class Prompter;

// Where the dialog gets its devices; tests give a hand-made list.
struct SerialDeviceSource {
    std::function<SerialDeviceListing()> list = [] { return listSerialDevices(); };
    std::function<void(std::vector<SerialDevice>&)> probe = [](std::vector<SerialDevice>& d) { probeAccess(d); };
};

class SerialPortsDialog : public QDialog {
    Q_OBJECT
public:
    SerialPortsDialog(Prompter& prompter, std::string portsFolder, SerialDeviceSource source,
                      QWidget* parent = nullptr);

    // Lists the devices and the COM names again.
    void refresh();
    // Gives the selected device the COM number chosen in cboAssignCom.
    void assignSelected();
    // Removes the link of the COM name selected in lstComNames, after asking.
    void removeSelected();

    QTreeWidget* lvDevices = nullptr;
    QListWidget* lstComNames = nullptr;
    QComboBox* cboAssignCom = nullptr;
    QPushButton* btnAssign = nullptr;
    QPushButton* btnRefresh = nullptr;
    QPushButton* btnRemove = nullptr;
    QLabel* lblAdvice = nullptr;

    const std::vector<SerialDevice>& devices() const { return m_devices; }

private:
    void showAdvice();
    // The COM name of the selected row of lstComNames that has a link to remove.
    std::string selectedLinkName() const;

    Prompter& m_prompter;
    std::string m_portsFolder;
    SerialDeviceSource m_source;
    std::vector<SerialDevice> m_devices;
};

} // namespace nv
