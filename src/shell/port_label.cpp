#include "shell/port_label.h"

#include "link/port_names.h"

#include <QComboBox>
#include <QSocketNotifier>
#include <QTimer>

namespace nv {

std::string portLabelText(const ComPortTarget& target, const std::vector<SerialDevice>& devices) {
    const std::string summary = comPortSummary(target);
    const bool nothingThere = !target.device && !target.badEntry() &&
                              target.state != PortEntryState::LinkToMissingDevice;
    if (!nothingThere) return summary;
    return summary + ". " + comNumberAdvice(!devices.empty());
}

PortLabel::PortLabel(QComboBox* comList, std::string portsFolder, QWidget* parent)
    : QLabel(parent), m_comList(comList), m_portsFolder(std::move(portsFolder)) {
    setObjectName(QStringLiteral("lblPortTarget"));
    setWordWrap(true);
    setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    setTextFormat(Qt::PlainText);
    m_monitor = makeSerialDeviceMonitor();
    if (m_monitor->fd() >= 0) {
        m_notifier = new QSocketNotifier(m_monitor->fd(), QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, [this] {
            if (m_monitor->takeChanges()) refresh();
        });
    }
    m_lookAgain = new QTimer(this);
    m_lookAgain->setInterval(2000);
    connect(m_lookAgain, &QTimer::timeout, this, &PortLabel::showChosen);
    m_lookAgain->start();
    connect(m_comList, &QComboBox::currentIndexChanged, this, &PortLabel::showChosen);
    refresh();
}

PortLabel::~PortLabel() = default;

void PortLabel::refresh() {
    m_devices = listSerialDevices().devices;
    showChosen();
}

void PortLabel::showChosen() {
    const std::string portName = portNameForIndex(m_comList->currentIndex());
    ComPortTarget target = resolveComPort(portName, m_portsFolder, m_devices);
    // A device that is there but not in the list came after the last listing
    // (where udev sends no notices): list once more for its names.
    if (target.device && !target.device->pseudoTerminal && !target.device->usb) {
        bool listed = false;
        for (const auto& d : m_devices) listed = listed || d.devnode == target.device->devnode;
        if (!listed) {
            m_devices = listSerialDevices().devices;
            target = resolveComPort(portName, m_portsFolder, m_devices);
        }
    }
    const QString text = QString::fromStdString(portLabelText(target, m_devices));
    if (text != this->text()) {
        setText(text);
        setToolTip(text);
    }
}

} // namespace nv
