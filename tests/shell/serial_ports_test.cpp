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
    // No link named COM2 exists in the empty ports folder, so this target resolves to nothing
    // connected. The advice then depends on the device list: with no devices it says to plug in
    // the adapter, and with one present it only names the dialog that assigns the number.
    const ComPortTarget none = resolveComPort("COM2", ports.str(), {});
    EXPECT_EQ(portLabelText(none, {}),
              "COM 2: nothing connected. Plug in the unit's serial adapter, then give it this number with "
              "Program > Serial Ports...");
    const std::vector<SerialDevice> one = {usbAdapter("/dev/ttyUSB0")};
    EXPECT_EQ(portLabelText(none, one), "COM 2: nothing connected. Program > Serial Ports... gives an adapter this number.");
    // The link leads to a path that does not exist, which the label reports as not plugged in and
    // names the missing path.
    ports.linkPort("COM3", "/dev/ttyUSB0-gone");
    EXPECT_EQ(portLabelText(resolveComPort("COM3", ports.str(), {}), {}), "COM 3: not plugged in (/dev/ttyUSB0-gone)");
}

// A real adapter's by-id name is longer than the label is wide: it loses its
// middle, so the serial number near its end stays in sight.
TEST(PortLabelWidget, ALongNameLosesItsMiddleAndKeepsTheSerialNumber) {
    ScratchFolder ports;
    const std::string byId = "/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A10K1ABC-if00-port0";
    ports.linkPort("COM3", byId);
    QComboBox list;
    // The list holds COM 1 to COM 16, so index 2 is COM 3, the number linked just above.
    for (int i = 1; i <= 16; ++i) list.addItem(QStringLiteral("COM %1").arg(i));
    list.setCurrentIndex(2);
    PortLabel label(&list, ports.str(), nullptr);
    // A fixed font and pixel size keep the width measurements below repeatable on any machine.
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(11);
    label.setFont(font);
    label.resize(152, 50);  // its size in the window
    label.show();           // a hidden widget hears of its size only when shown

    const QString full = QString::fromStdString("COM 3: not plugged in (" + byId + ")");
    // fullText and the tooltip keep the whole text, while the shown text is shortened. The checks
    // show that its start and its end, with the serial number A10K1ABC, are kept, and that U+2026,
    // the horizontal ellipsis, marks the cut.
    EXPECT_EQ(label.fullText(), full);
    EXPECT_EQ(label.toolTip(), full);
    EXPECT_NE(label.text(), full);
    EXPECT_TRUE(label.text().contains(QChar(0x2026))) << label.text().toStdString();
    EXPECT_TRUE(label.text().startsWith(QStringLiteral("COM 3: not plugged in (/dev/"))) << label.text().toStdString();
    EXPECT_TRUE(label.text().endsWith(QStringLiteral("A10K1ABC-if00-port0)"))) << label.text().toStdString();
    // The shortened text, wrapped to the contents width in a box 1000 pixels tall, must need no
    // more height than the label has.
    const QRect needed = label.fontMetrics().boundingRect(QRect(0, 0, label.contentsRect().width(), 1000),
                                                          Qt::TextWordWrap, label.text());
    EXPECT_LE(needed.height(), label.contentsRect().height());

    // Wide enough again, the whole text shows.
    label.resize(900, 50);
    EXPECT_EQ(label.text(), full);
}

// Advice too long for the label keeps its start, which says what is wrong,
// rather than losing its middle.
TEST(PortLabelWidget, LongAdviceKeepsItsStart) {
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(11);
    const QFontMetrics metrics(font);
    const QString advice = QStringLiteral(
        "COM 9: nothing connected. The Device Manager shows each adapter's number under \"Ports (COM & LPT)\", "
        "and changes it in the port's Properties (Port Settings, Advanced).");
    // The box is two lines tall and as wide as the window's label.
    const QSize box(152, 2 * metrics.lineSpacing());
    // Unlike the long path above, this advice is cut at its end: the check wants it to start with
    // the problem and end with the ellipsis.
    const QString shown = fittedText(advice, metrics, box);
    EXPECT_TRUE(shown.startsWith(QStringLiteral("COM 9: nothing connected."))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QChar(0x2026))) << shown.toStdString();
    const QRect needed = metrics.boundingRect(QRect(0, 0, box.width(), 1000), Qt::TextWordWrap, shown);
    EXPECT_LE(needed.height(), box.height());
}

TEST(PortLabelWidget, FollowsTheChosenNameAndTheLinksWrittenMeanwhile) {
    ScratchFolder ports;
    PtyPair pty;
    QComboBox list;
    for (int i = 1; i <= 16; ++i) list.addItem(QStringLiteral("COM %1").arg(i));
    ports.linkPort("COM1", "/dev/ttyUSB-gone");
    PortLabel label(&list, ports.str(), nullptr);
    // A new list starts at index 0, so the label shows COM 1 as soon as it is built.
    EXPECT_EQ(label.text().toStdString(), "COM 1: not plugged in (/dev/ttyUSB-gone)");

    // The link to COM4 is written before the choice changes, so the label reads the folder when
    // index 3 is chosen. A pseudo-terminal node is described as a simulated or virtual port.
    ports.linkPort("COM4", pty.slavePath());
    list.setCurrentIndex(3);
    EXPECT_EQ(label.text().toStdString(), "COM 4: simulated or virtual port, " + pty.slavePath());
    // The link is rewritten while COM 4 stays chosen. refresh() makes the label read the folder
    // again and report the missing node.
    ports.linkPort("COM4", "/dev/ttyUSB-gone");
    label.refresh();
    EXPECT_EQ(label.text().toStdString(), "COM 4: not plugged in (/dev/ttyUSB-gone)");
}

// Each test gets its own scratch folder, a pseudo-terminal and a recording prompter. The ports
// folder is only a path here: the first test writes a link into it without creating it, so the
// dialog has to create it.
class SerialPortsDialogTest : public ::testing::Test {
protected:
    ScratchFolder scratch;
    PtyPair pty;
    RecordingPrompter prompter;
    std::string ports = (scratch / "ports").string();
    // The name follows the by-id pattern of a USB adapter. The dialog derives the description and
    // serial number it lists from this name.
    std::string byId = (scratch / "usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0").string();
    std::vector<SerialDevice> present;
    DeviceAccess access = DeviceAccess::Free;

    void SetUp() override {
        // The by-id name is made a symlink to the pseudo-terminal's node, the way a by-id entry
        // points at a tty node.
        fs::create_symlink(pty.slavePath(), byId);
        present = {usbAdapter(pty.slavePath(), byId)};
    }

    // Both lambdas capture this, so a test that changes present or access before building a
    // dialog, or before it lists again, changes what that dialog sees. probe marks every listed
    // device with the same access.
    SerialDeviceSource source() {
        SerialDeviceSource s;
        s.list = [this] { return SerialDeviceListing{present, {}}; };
        s.probe = [this](std::vector<SerialDevice>& devices) {
            for (auto& d : devices) d.access = access;
        };
        return s;
    }

    // Collects one column's text from each top-level row, in row order.
    static std::vector<std::string> column(const QTreeWidget& tree, int column) {
        std::vector<std::string> texts;
        for (int i = 0; i < tree.topLevelItemCount(); ++i) texts.push_back(tree.topLevelItem(i)->text(column).toStdString());
        return texts;
    }
};

TEST_F(SerialPortsDialogTest, ListsTheDeviceAndWritesTheByIdLinkForTheChosenNumber) {
    SerialPortsDialog dialog(prompter, ports, source());
    // Columns 1 to 5 hold the description, the serial number, the access state, the COM numbers
    // assigned and the by-id path.
    EXPECT_EQ(column(*dialog.lvDevices, 1), std::vector<std::string>{"FTDI FT232R USB UART"});
    EXPECT_EQ(column(*dialog.lvDevices, 2), std::vector<std::string>{"A50285BI"});
    EXPECT_EQ(column(*dialog.lvDevices, 3), std::vector<std::string>{"free"});
    EXPECT_EQ(column(*dialog.lvDevices, 5), std::vector<std::string>{byId});

    // Index 2 is COM 3. The link written points at the by-id path rather than at the
    // pseudo-terminal's node, and the device's row and the list of names both show the new number.
    dialog.cboAssignCom->setCurrentIndex(2);
    dialog.btnAssign->click();
    EXPECT_TRUE(prompter.boxes.empty());
    EXPECT_EQ(fs::read_symlink(fs::path(ports) / "COM3"), byId);
    EXPECT_EQ(column(*dialog.lvDevices, 4), std::vector<std::string>{"COM 3"});
    ASSERT_EQ(dialog.lstComNames->count(), 1);
    EXPECT_EQ(dialog.lstComNames->item(0)->text().toStdString(), "COM 3: FTDI FT232R USB UART, " + pty.slavePath());
}

TEST_F(SerialPortsDialogTest, ATakenNumberIsReplacedOnlyWhenTheUserSaysYes) {
    fs::create_directories(ports);
    // COM3 is a link to a node that is not there, and COM4 is a plain file, not a link.
    fs::create_symlink("/dev/ttyUSB7", fs::path(ports) / "COM3");
    writeText((fs::path(ports) / "COM4").string(), "the user's own");
    SerialPortsDialog dialog(prompter, ports, source());
    dialog.cboAssignCom->setCurrentIndex(2);

    // The queued answer No leaves the existing COM3 link as it was.
    prompter.boxAnswers = {BoxResult::No};
    dialog.assignSelected();
    ASSERT_EQ(prompter.boxes.size(), 1u);
    EXPECT_EQ(prompter.boxes[0].text, "COM 3: not plugged in (/dev/ttyUSB7). Replace it with " + byId + "?");
    // Enter answers No: the question may cost the user a working link.
    EXPECT_EQ(prompter.boxes[0].buttons, BoxButtons::YesNoDefaultNo);
    EXPECT_EQ(fs::read_symlink(fs::path(ports) / "COM3"), "/dev/ttyUSB7");

    // Asked again, Yes replaces the link with one to the by-id path.
    prompter.boxAnswers = {BoxResult::Yes};
    dialog.assignSelected();
    EXPECT_EQ(fs::read_symlink(fs::path(ports) / "COM3"), byId);

    // A plain file is not asked about: it is never replaced.
    prompter.clear();
    // Index 3 is COM4, the plain file. Even with Yes queued, the dialog shows a Stop box and the
    // file keeps its text.
    dialog.cboAssignCom->setCurrentIndex(3);
    prompter.boxAnswers = {BoxResult::Yes};
    dialog.assignSelected();
    ASSERT_EQ(prompter.boxes.size(), 1u);
    EXPECT_EQ(prompter.boxes[0].icon, BoxIcon::Stop);
    EXPECT_EQ(readText((fs::path(ports) / "COM4").string()), "the user's own");
}

// A second number for the same device works, but is said; Remove takes a
// number's link away, after a question Enter answers No.
TEST_F(SerialPortsDialogTest, ASecondNumberIsToldAndRemoveTakesALinkAway) {
    SerialPortsDialog dialog(prompter, ports, source());
    dialog.cboAssignCom->setCurrentIndex(0);
    // COM 1 is the device's first number, so no box is shown.
    dialog.assignSelected();
    EXPECT_TRUE(prompter.boxes.empty());
    dialog.cboAssignCom->setCurrentIndex(2);
    // A second number for the same device is still written, and an Information box names the
    // number it already has.
    dialog.assignSelected();
    ASSERT_EQ(prompter.boxes.size(), 1u);
    EXPECT_EQ(prompter.boxes[0].icon, BoxIcon::Information);
    EXPECT_TRUE(prompter.boxes[0].text.starts_with("COM 3 now leads to " + byId + ".\nThis device has COM 1 as well."))
        << prompter.boxes[0].text;
    EXPECT_EQ(column(*dialog.lvDevices, 4), std::vector<std::string>{"COM 1, COM 3"});

    prompter.clear();
    ASSERT_EQ(dialog.lstComNames->count(), 2);
    // Remove stays disabled until a name in the list is selected.
    EXPECT_FALSE(dialog.btnRemove->isEnabled());
    dialog.lstComNames->setCurrentRow(0);
    EXPECT_TRUE(dialog.btnRemove->isEnabled());
    dialog.btnRemove->click();  // the recording prompter answers as Enter would: No
    ASSERT_EQ(prompter.boxes.size(), 1u);
    EXPECT_EQ(prompter.boxes[0].buttons, BoxButtons::YesNoDefaultNo);
    // The link is still a symlink, so answering No removed nothing.
    EXPECT_TRUE(fs::is_symlink(fs::path(ports) / "COM1"));

    prompter.boxAnswers = {BoxResult::Yes};
    // The row is selected again before Remove is clicked a second time.
    dialog.lstComNames->setCurrentRow(0);
    dialog.btnRemove->click();
    // symlink_status looks at the link itself. Plain exists would follow it through the by-id link
    // to the pseudo-terminal's node.
    EXPECT_FALSE(fs::exists(fs::symlink_status(fs::path(ports) / "COM1")));
    EXPECT_EQ(column(*dialog.lvDevices, 4), std::vector<std::string>{"COM 3"});
}

TEST_F(SerialPortsDialogTest, BusyAndForbiddenDevicesSaySoAndHowToGetAccess) {
    // Each dialog lists devices through probe, so the access set just before construction decides
    // the state column and the advice line.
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
    // After the dialog has listed the device, its node disappears and the listing returns nothing.
    // assignSelected then writes no link, reports the missing node, lists again with no devices
    // and disables Assign.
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
    // COM5 links to a path that was never created, and COM6 is a plain file. Both are listed in
    // name order, with what is wrong with each.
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
