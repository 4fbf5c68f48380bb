/*
 * Builds the Serial Ports dialog and keeps its two lists in step with the system. refresh asks the
 * source for the devices, probes their access, fills the device tree from them and then fills the
 * COM name list from resolveAllComPorts. m_devices is the state every handler shares: a row of
 * lvDevices is an index into it, so showAdvice and assignSelected act only on a row inside its
 * size. COM names that are links keep their port name in Qt::UserRole, which is how Remove finds
 * what to take away. After trying a change to the ports folder, assignSelected and removeSelected
 * call refresh, so the lists show what is now on disk.
 */
#include "link/gui/serial_ports_dialog.h"

#include "link/port_names.h"
#include "common/prompter.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace nv {

namespace {

QString q(const std::string& text) { return QString::fromStdString(text); }

// "COM 1, COM 3": the numbers as the COM list writes them.
std::string joined(const std::vector<std::string>& names, const char* separator = ", ") {
    // The separator goes before every name but the first; an empty vector gives an empty string.
    std::string text;
    for (const auto& name : names) text += (text.empty() ? "" : separator) + comDisplayName(name);
    return text;
}

// The four states in which the ports-folder entry is a link, wherever it points; only rows in
// these states get a port name that Remove can take away.
bool isLink(PortEntryState state) {
    switch (state) {
    case PortEntryState::LinkToDevice:
    case PortEntryState::DanglingLink:
    case PortEntryState::LinkToMissingDevice:
    case PortEntryState::LinkToNonDevice: return true;
    default: return false;
    }
}

} // namespace

// Builds every widget, hides the controls that have no use where the system gives the numbers,
// wires the signals, and ends with a first refresh so the dialog opens already filled.
SerialPortsDialog::SerialPortsDialog(Prompter& prompter, std::string portsFolder, SerialDeviceSource source,
                                     QWidget* parent)
    : QDialog(parent), m_prompter(prompter), m_portsFolder(std::move(portsFolder)), m_source(std::move(source)) {
    setObjectName(QStringLiteral("SerialPortsDialog"));
    setWindowTitle(QStringLiteral("Serial Ports"));
    auto* layout = new QVBoxLayout(this);

    layout->addWidget(new QLabel(QStringLiteral("Serial devices on this computer:"), this));
    lvDevices = new QTreeWidget(this);
    lvDevices->setObjectName(QStringLiteral("lvDevices"));
    lvDevices->setHeaderLabels({QStringLiteral("Device"), QStringLiteral("Name"), QStringLiteral("Serial number"),
                                QStringLiteral("Status"), QStringLiteral("COM"), QStringLiteral("Stable name (by-id)")});
    lvDevices->setRootIsDecorated(false);
    lvDevices->setAllColumnsShowFocus(true);
    lvDevices->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    lvDevices->setMinimumSize(720, 130);
    layout->addWidget(lvDevices);

    auto* assignRow = new QHBoxLayout;
    auto* assignLabel = new QLabel(QStringLiteral("Give the selected device the number"), this);
    assignRow->addWidget(assignLabel);
    cboAssignCom = new QComboBox(this);
    cboAssignCom->setObjectName(QStringLiteral("cboAssignCom"));
    // Sixteen entries, COM 1 to COM 16: the combo index is 0 for COM 1, and assignSelected turns
    // it into a port name with portNameForIndex.
    for (int i = 1; i <= 16; ++i) cboAssignCom->addItem(QStringLiteral("COM %1").arg(i));
    assignRow->addWidget(cboAssignCom);
    btnAssign = new QPushButton(QStringLiteral("Assign"), this);
    btnAssign->setObjectName(QStringLiteral("btnAssign"));
    assignRow->addWidget(btnAssign);
    assignRow->addStretch();
    btnRefresh = new QPushButton(QStringLiteral("Refresh"), this);
    btnRefresh->setObjectName(QStringLiteral("btnRefresh"));
    assignRow->addWidget(btnRefresh);
    layout->addLayout(assignRow);
    // Where the system gives the numbers (Windows: the Device Manager, which
    // the heading over the COM names points to) there is nothing to assign
    // and no by-id name.
    if (systemGivesComNumbers()) {
        assignLabel->hide();
        cboAssignCom->hide();
        btnAssign->hide();
        // Column 5 is the by-id column of the header labels set above.
        lvDevices->setColumnHidden(5, true);
    }

    lblAdvice = new QLabel(this);
    lblAdvice->setObjectName(QStringLiteral("lblAdvice"));
    lblAdvice->setWordWrap(true);
    // Selectable so the user can copy the advice text.
    lblAdvice->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(lblAdvice);

    layout->addWidget(new QLabel(q(comNamesHeading(m_portsFolder)), this));
    lstComNames = new QListWidget(this);
    lstComNames->setObjectName(QStringLiteral("lstComNames"));
    lstComNames->setMinimumHeight(110);
    layout->addWidget(lstComNames);
    auto* removeRow = new QHBoxLayout;
    btnRemove = new QPushButton(QStringLiteral("Remove"), this);
    btnRemove->setObjectName(QStringLiteral("btnRemove"));
    btnRemove->setToolTip(QStringLiteral("Take the selected COM name's link away"));
    removeRow->addWidget(btnRemove);
    removeRow->addStretch();
    layout->addLayout(removeRow);
    // Nor is there a link of ours to take away there.
    btnRemove->setVisible(!systemGivesComNumbers());

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    layout->addWidget(buttons);

    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(btnRefresh, &QPushButton::clicked, this, &SerialPortsDialog::refresh);
    connect(btnAssign, &QPushButton::clicked, this, &SerialPortsDialog::assignSelected);
    connect(btnRemove, &QPushButton::clicked, this, &SerialPortsDialog::removeSelected);
    // Advice and the Assign button follow the device row chosen.
    connect(lvDevices, &QTreeWidget::currentItemChanged, this, &SerialPortsDialog::showAdvice);
    // Remove is enabled only on a row that holds a link's port name.
    connect(lstComNames, &QListWidget::currentRowChanged, this,
            [this] { btnRemove->setEnabled(!selectedLinkName().empty()); });
    // Comes last because refresh and the handlers it triggers use every widget created above.
    refresh();
}

void SerialPortsDialog::refresh() {
    // The position of the chosen row is kept before the tree is cleared; it is -1 when nothing is
    // chosen.
    const int selected = lvDevices->indexOfTopLevelItem(lvDevices->currentItem());
    SerialDeviceListing listing = m_source.list();
    m_devices = std::move(listing.devices);
    // Access is probed before the rows are written, since the Status column and the advice both
    // read it.
    m_source.probe(m_devices);

    lvDevices->clear();
    for (const SerialDevice& device : m_devices) {
        const std::vector<std::string> coms = comPortsLeadingTo(device, m_portsFolder);
        auto* item = new QTreeWidgetItem(lvDevices);
        item->setText(0, q(device.devnode));
        item->setText(1, q(deviceTitle(device)));
        item->setText(2, q(device.serialNumber));
        item->setText(3, q(accessText(device.access)));
        item->setText(4, q(joined(coms)));
        item->setText(5, q(device.byIdPath));
    }
    // With no device the tree gets one placeholder row that cannot be selected, telling either
    // that none was found or why listing failed.
    if (m_devices.empty()) {
        auto* item = new QTreeWidgetItem(lvDevices);
        item->setText(1, listing.error.empty() ? QStringLiteral("No serial device found: plug in the adapter.")
                                               : q("Cannot list serial devices: " + listing.error));
        item->setFlags(Qt::NoItemFlags);
    } else {
        // Clamping keeps the choice at the same position: a previous -1 becomes row 0, and a
        // previous row 4 becomes row 2 when only three devices remain. The list is not empty here,
        // so the upper bound is at least 0.
        lvDevices->setCurrentItem(lvDevices->topLevelItem(std::clamp(selected, 0, int(m_devices.size()) - 1)));
    }

    lstComNames->clear();
    for (const ComPortTarget& target : resolveAllComPorts(m_portsFolder, m_devices)) {
        // COM names with neither an entry in the folder nor a device behind them are left out.
        if (target.state == PortEntryState::NoEntry && !target.device) continue;
        auto* item = new QListWidgetItem(q(comPortSummary(target)), lstComNames);
        if (target.badEntry()) item->setForeground(Qt::darkRed);
        // Only links carry a port name; other rows, and the placeholder below, hold none, so
        // selectedLinkName gives an empty string for them.
        if (isLink(target.state)) item->setData(Qt::UserRole, q(target.portName));
    }
    if (lstComNames->count() == 0)
        new QListWidgetItem(QStringLiteral("No COM name leads anywhere yet."), lstComNames);
    // Set again after the rebuild, whatever the list's own signals did while it was cleared and
    // refilled.
    btnRemove->setEnabled(!selectedLinkName().empty());
    showAdvice();
}

void SerialPortsDialog::showAdvice() {
    // No valid device row (none chosen, or the placeholder): no advice and nothing to assign.
    const int row = lvDevices->indexOfTopLevelItem(lvDevices->currentItem());
    if (row < 0 || row >= int(m_devices.size())) {
        lblAdvice->clear();
        btnAssign->setEnabled(false);
        return;
    }
    btnAssign->setEnabled(true);
    const SerialDevice& device = m_devices[std::size_t(row)];
    switch (device.access) {
    case DeviceAccess::NoPermission: lblAdvice->setText(q(permissionAdvice(device.devnode))); break;
    case DeviceAccess::Busy:
        lblAdvice->setText(q(device.devnode + " is open in another program; close it there before linking."));
        break;
    case DeviceAccess::Missing: lblAdvice->setText(q(device.devnode + " has gone (unplugged?).")); break;
    // A free device needs no advice.
    default: lblAdvice->clear(); break;
    }
}

void SerialPortsDialog::assignSelected() {
    const int row = lvDevices->indexOfTopLevelItem(lvDevices->currentItem());
    if (row < 0 || row >= int(m_devices.size())) return;
    // A copy, so it stays valid when refresh replaces m_devices.
    const SerialDevice device = m_devices[std::size_t(row)];
    const std::string portName = portNameForIndex(cboAssignCom->currentIndex());
    // The list may be older than the device: it can have been pulled out since.
    if (!describeNode(device.devnode)) {
        m_prompter.showBox(device.devnode + " is no longer there (unplugged?). Nothing was changed; the list is "
                           "shown again.",
                           kAppTitle, BoxIcon::Warning, BoxButtons::Ok);
        refresh();
        return;
    }
    const std::string target = preferredLinkTarget(device);
    // Numbers that already lead to this device, other than the one being given, gathered before
    // the link is written so the message can name them.
    std::vector<std::string> others = comPortsLeadingTo(device, m_portsFolder);
    std::erase(others, portName);
    // The first attempt is made with false; only when the name is already taken by a link and the
    // user answers Yes is it repeated with true. Any answer but Yes leaves everything as it was,
    // and Enter answers No.
    AssignResult result = assignComPort(portName, target, m_portsFolder, false);
    if (result.outcome == AssignOutcome::EntryExists) {
        if (m_prompter.showBox(result.message, kAppTitle, BoxIcon::Question, BoxButtons::YesNoDefaultNo) !=
            BoxResult::Yes) {
            return;
        }
        result = assignComPort(portName, target, m_portsFolder, true);
    }
    // Every outcome other than Written is reported as an error.
    if (result.outcome != AssignOutcome::Written) {
        m_prompter.showBox(result.message, kAppTitle, BoxIcon::Stop, BoxButtons::Ok);
    } else if (!others.empty()) {
        // Several numbers for one device work, but only one program at a time
        // can have it open, which is easily missed.
        m_prompter.showBox(result.message + "\nThis device has " + joined(others, " and ") +
                               " as well. Each of its numbers opens the same device, which only one program at a "
                               "time can use; remove a number it no longer needs with Remove.",
                           kAppTitle, BoxIcon::Information, BoxButtons::Ok);
    }
    // Shows the new link whether it was written or not.
    refresh();
}

std::string SerialPortsDialog::selectedLinkName() const {
    const QListWidgetItem* item = lstComNames->currentItem();
    // An invalid data value converts to an empty string, so no selection or a row without a link
    // gives an empty name.
    return item ? item->data(Qt::UserRole).toString().toStdString() : std::string();
}

void SerialPortsDialog::removeSelected() {
    const std::string portName = selectedLinkName();
    if (portName.empty()) return;
    // Resolved afresh, so the question describes the entry as it stands now.
    const std::string summary = comPortSummary(resolveComPort(portName, m_portsFolder, m_devices));
    if (m_prompter.showBox(summary + ". Remove this link?", kAppTitle, BoxIcon::Question,
                           BoxButtons::YesNoDefaultNo) != BoxResult::Yes)
        return;
    // An empty string means the link was removed; any other text is the error to show.
    if (const std::string error = removeComPortEntry(portName, m_portsFolder); !error.empty())
        m_prompter.showBox(error, kAppTitle, BoxIcon::Stop, BoxButtons::Ok);
    refresh();
}

} // namespace nv
