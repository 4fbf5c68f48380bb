// The port label beside the COM list and the Serial Ports dialog, against a
// hand-made device list in which pseudo-terminals play the adapters.

#include "link/comm_port_pty.h"
#include "link/gui/serial_ports_dialog.h"
#include "shell/port_label.h"
#include "shell/recording_prompter.h"
#include "support/temp_folder.h"
#include "support/usb_adapter.h"

#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <filesystem>

namespace nv::test {
namespace {

namespace fs = std::filesystem;

TEST(PortLabelText, SaysHowToConnectAUnitWhenNothingIsThere) {
    ScratchFolder ports;
    const ComPortTarget none = resolveComPort("COM2", ports.str(), {});
    EXPECT_EQ(portLabelText(none, {}),
              "COM 2: nothing connected. Plug in the unit's serial adapter, then give it this number with "
              "Program > Serial Ports...");
    const std::vector<SerialDevice> one = {usbAdapter("/dev/ttyUSB0")};
    EXPECT_EQ(portLabelText(none, one), "COM 2: nothing connected. Program > Serial Ports... gives an adapter this number.");
    ports.linkPort("COM3", "/dev/ttyUSB0-gone");
    EXPECT_EQ(portLabelText(resolveComPort("COM3", ports.str(), {}), {}), "COM 3: not plugged in (/dev/ttyUSB0-gone)");
}

TEST(PortLabelWidget, FollowsTheChosenNameAndTheLinksWrittenMeanwhile) {
    ScratchFolder ports;
    PtyPair pty;
    QComboBox list;
    for (int i = 1; i <= 16; ++i) list.addItem(QStringLiteral("COM %1").arg(i));
    ports.linkPort("COM1", "/dev/ttyUSB-gone");
    PortLabel label(&list, ports.str(), nullptr);
    EXPECT_EQ(label.text().toStdString(), "COM 1: not plugged in (/dev/ttyUSB-gone)");

    ports.linkPort("COM4", pty.slavePath());
    list.setCurrentIndex(3);
    EXPECT_EQ(label.text().toStdString(), "COM 4: pseudo-terminal (no USB names), " + pty.slavePath());
    ports.linkPort("COM4", "/dev/ttyUSB-gone");
    label.refresh();
    EXPECT_EQ(label.text().toStdString(), "COM 4: not plugged in (/dev/ttyUSB-gone)");
}

class SerialPortsDialogTest : public ::testing::Test {
protected:
    ScratchFolder scratch;
    PtyPair pty;
    RecordingPrompter prompter;
    std::string ports = (scratch / "ports").string();
    std::string byId = (scratch / "usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0").string();
    std::vector<SerialDevice> present;
    DeviceAccess access = DeviceAccess::Free;

    void SetUp() override {
        fs::create_symlink(pty.slavePath(), byId);
        present = {usbAdapter(pty.slavePath(), byId)};
    }

    SerialDeviceSource source() {
        SerialDeviceSource s;
        s.list = [this] { return SerialDeviceListing{present, {}}; };
        s.probe = [this](std::vector<SerialDevice>& devices) {
            for (auto& d : devices) d.access = access;
        };
        return s;
    }

    static std::vector<std::string> column(const QTreeWidget& tree, int column) {
        std::vector<std::string> texts;
        for (int i = 0; i < tree.topLevelItemCount(); ++i) texts.push_back(tree.topLevelItem(i)->text(column).toStdString());
        return texts;
    }
};

TEST_F(SerialPortsDialogTest, ListsTheDeviceAndWritesTheByIdLinkForTheChosenNumber) {
    SerialPortsDialog dialog(prompter, ports, source());
    EXPECT_EQ(column(*dialog.lvDevices, 1), std::vector<std::string>{"FTDI FT232R USB UART"});
    EXPECT_EQ(column(*dialog.lvDevices, 2), std::vector<std::string>{"A50285BI"});
    EXPECT_EQ(column(*dialog.lvDevices, 3), std::vector<std::string>{"free"});
    EXPECT_EQ(column(*dialog.lvDevices, 5), std::vector<std::string>{byId});

    dialog.cboAssignCom->setCurrentIndex(2);
    dialog.btnAssign->click();
    EXPECT_TRUE(prompter.boxes.empty());
    EXPECT_EQ(fs::read_symlink(fs::path(ports) / "COM3"), byId);
    EXPECT_EQ(column(*dialog.lvDevices, 4), std::vector<std::string>{"COM3"});
    ASSERT_EQ(dialog.lstComNames->count(), 1);
    EXPECT_EQ(dialog.lstComNames->item(0)->text().toStdString(), "COM 3: FTDI FT232R USB UART, " + pty.slavePath());
}

TEST_F(SerialPortsDialogTest, ATakenNumberIsReplacedOnlyWhenTheUserSaysYes) {
    fs::create_directories(ports);
    fs::create_symlink("/dev/ttyUSB7", fs::path(ports) / "COM3");
    SerialPortsDialog dialog(prompter, ports, source());
    dialog.cboAssignCom->setCurrentIndex(2);

    prompter.boxAnswers = {BoxResult::No};
    dialog.assignSelected();
    ASSERT_EQ(prompter.boxes.size(), 1u);
    EXPECT_EQ(prompter.boxes[0].text, "COM 3: not plugged in (/dev/ttyUSB7). Replace it with " + byId + "?");
    EXPECT_EQ(prompter.boxes[0].buttons, BoxButtons::YesNo);
    EXPECT_EQ(fs::read_symlink(fs::path(ports) / "COM3"), "/dev/ttyUSB7");

    prompter.boxAnswers = {BoxResult::Yes};
    dialog.assignSelected();
    EXPECT_EQ(fs::read_symlink(fs::path(ports) / "COM3"), byId);
}

TEST_F(SerialPortsDialogTest, BusyAndForbiddenDevicesSaySoAndHowToGetAccess) {
    access = DeviceAccess::Busy;
    SerialPortsDialog busy(prompter, ports, source());
    EXPECT_EQ(column(*busy.lvDevices, 3), std::vector<std::string>{"busy (another program has it open)"});
    EXPECT_TRUE(busy.lblAdvice->text().contains(QStringLiteral("open in another program")));

    access = DeviceAccess::NoPermission;
    SerialPortsDialog forbidden(prompter, ports, source());
    EXPECT_EQ(column(*forbidden.lvDevices, 3), std::vector<std::string>{"no permission"});
    EXPECT_EQ(forbidden.lblAdvice->text().toStdString(), permissionAdvice(pty.slavePath()));
}

TEST_F(SerialPortsDialogTest, ADeviceUnpluggedWhileTheDialogIsOpenIsReportedAndNothingWritten) {
    SerialPortsDialog dialog(prompter, ports, source());
    const std::string node = pty.slavePath();
    pty.hangUp();   // the pseudo-terminal's node goes, as an unplugged adapter's does
    present.clear();
    dialog.assignSelected();
    ASSERT_EQ(prompter.boxes.size(), 1u);
    EXPECT_EQ(prompter.boxes[0].text,
              node + " is no longer there (unplugged?). Nothing was changed; the list is shown again.");
    EXPECT_FALSE(fs::is_symlink(fs::path(ports) / "COM1"));
    EXPECT_TRUE(dialog.devices().empty());
    EXPECT_FALSE(dialog.btnAssign->isEnabled());
}

TEST_F(SerialPortsDialogTest, BadPortsFolderEntriesAreListedAsSuch) {
    fs::create_directories(ports);
    fs::create_symlink(scratch.file("nowhere"), fs::path(ports) / "COM5");
    writeText((fs::path(ports) / "COM6").string(), "x");
    SerialPortsDialog dialog(prompter, ports, source());
    ASSERT_EQ(dialog.lstComNames->count(), 2);
    EXPECT_EQ(dialog.lstComNames->item(0)->text().toStdString(),
              "COM 5: the ports-folder link leads nowhere (" + scratch.file("nowhere") + ")");
    EXPECT_EQ(dialog.lstComNames->item(1)->text().toStdString(),
              "COM 6: the ports-folder entry is a plain file, not a link (" + ports + "/COM6)");
}

} // namespace
} // namespace nv::test
