#pragma once
// The line beside the COM list that says what the chosen name leads to
// ("COM 3: FTDI FT232R USB UART, /dev/ttyUSB0", "COM 2: nothing connected").
// It follows the list's choice, udev's notices of adapters coming and going,
// and the ports folder (a link written by the Serial Ports dialog or by
// nv820-sim); a slow look every two seconds also catches changes where udev
// sends no notices (containers).

#include "link/serial_devices.h"

#include <QFontMetrics>
#include <QLabel>
#include <QSize>
#include <QString>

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

// The text as it fits a box of the given size in word-wrapped lines: a long
// word (a device's by-id name) loses its middle first, so its end, which
// holds the adapter's serial number, stays; failing that, the whole text
// does on one line.
QString fittedText(const QString& text, const QFontMetrics& metrics, QSize box);

class PortLabel : public QLabel {
    Q_OBJECT
public:
    PortLabel(QComboBox* comList, std::string portsFolder, QWidget* parent);
    ~PortLabel() override;

    // Lists the devices again and shows the chosen name's target.
    void refresh();

    // The whole text, which text() shows shortened when it does not fit; the
    // tooltip shows it too.
    const QString& fullText() const { return m_fullText; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void showChosen();
    void fitText();

    QString m_fullText;
    QComboBox* m_comList;
    std::string m_portsFolder;
    std::vector<SerialDevice> m_devices;
    std::unique_ptr<SerialDeviceMonitor> m_monitor;
    QSocketNotifier* m_notifier = nullptr;
    QTimer* m_lookAgain = nullptr;
};

} // namespace nv
