#pragma once
// The line beside the COM list that says what the chosen name leads to
// ("COM 3: FTDI FT232R USB UART, /dev/ttyUSB0", "COM 2: nothing connected").
// It follows the list's choice, udev's notices of adapters coming and going,
// and the ports folder (a link written by the Serial Ports dialog or by
// nv820-sim); a slow look every two seconds also catches changes where udev
// sends no notices (containers).

#include "link/serial_devices.h"

#include <QLabel>

#include <memory>
#include <string>
#include <vector>

class QComboBox;
class QSocketNotifier;
class QTimer;

namespace nv {

// The label's text for a target. With nothing behind the chosen name and no
// serial device on the machine at all, it says how to connect a unit.
std::string portLabelText(const ComPortTarget& target, const std::vector<SerialDevice>& devices);

class PortLabel : public QLabel {
    Q_OBJECT
public:
    PortLabel(QComboBox* comList, std::string portsFolder, QWidget* parent);
    ~PortLabel() override;

    // Lists the devices again and shows the chosen name's target.
    void refresh();

private:
    void showChosen();

    QComboBox* m_comList;
    std::string m_portsFolder;
    std::vector<SerialDevice> m_devices;
    std::unique_ptr<SerialDeviceMonitor> m_monitor;
    QSocketNotifier* m_notifier = nullptr;
    QTimer* m_lookAgain = nullptr;
};

} // namespace nv
