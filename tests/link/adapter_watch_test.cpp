// Adapters plugged in while the tool runs: told apart from what was there,
// named with their COM name, and found without touching any port.

#include "link/adapter_watch.h"
#include "support/temp_folder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace nv::test {
namespace {

SerialDevice ftdi(const std::string& node, const std::string& serial) {
    SerialDevice d;
    d.devnode = node;
    d.usb = true;
    d.vendorId = "0403";
    d.productId = "6001";
    d.manufacturer = "FTDI";
    d.product = "FT232R USB UART";
    d.serialNumber = serial;
    return d;
}

// A machine whose devices the test changes between looks.
struct FakeMachine {
    SerialDeviceListing listing;
    int listings = 0;
    AdapterWatch::ListDevices lister() {
        return [this] {
            ++listings;
            return listing;
        };
    }
    static AdapterWatch::ComNamesOf comNames() {
        return [](const SerialDevice& d) {
            return d.devnode == "/dev/ttyUSB1" ? std::vector<std::string>{"COM4", "COM9"} : std::vector<std::string>{};
        };
    }
};

std::vector<std::string> nodesOf(const std::vector<PluggedAdapter>& plugged) {
    std::vector<std::string> out;
    for (const PluggedAdapter& p : plugged) out.push_back(p.device.devnode + (p.portName.empty() ? "" : "=" + p.portName));
    return out;
}

TEST(AdapterWatch, OnlyWhatCameSinceTheLastLookIsNews) {
    FakeMachine machine;
    machine.listing.devices = {ftdi("/dev/ttyUSB0", "A1")};
    AdapterWatch watch(machine.lister(), FakeMachine::comNames());
    EXPECT_TRUE(watch.lookAgain().empty());  // there from the start

    machine.listing.devices.push_back(ftdi("/dev/ttyUSB1", "B2"));
    EXPECT_EQ(nodesOf(watch.lookAgain()), std::vector<std::string>{"/dev/ttyUSB1=COM4"});
    EXPECT_TRUE(watch.lookAgain().empty());  // told once

    // A listing that failed forgets nothing.
    const SerialDeviceListing before = machine.listing;
    machine.listing = {{}, "udev is not there"};
    EXPECT_TRUE(watch.lookAgain().empty());
    machine.listing = before;
    EXPECT_TRUE(watch.lookAgain().empty());

    // Pulled out, then in again: news again. Another adapter on the same
    // node between two looks is news too.
    machine.listing.devices = {ftdi("/dev/ttyUSB1", "B2")};
    EXPECT_TRUE(watch.lookAgain().empty());
    machine.listing.devices = {ftdi("/dev/ttyUSB0", "A1"), ftdi("/dev/ttyUSB1", "C3")};
    EXPECT_EQ(nodesOf(watch.lookAgain()), (std::vector<std::string>{"/dev/ttyUSB0", "/dev/ttyUSB1=COM4"}));
}

TEST(AdapterWatch, ListsAgainOnlyWhenTheSystemsComNamesChanged) {
    FakeMachine machine;
    std::string names = "COM1\n";
    AdapterWatch watch(machine.lister(), FakeMachine::comNames(), [&] { return names; });
    const int atStart = machine.listings;
    machine.listing.devices = {ftdi("/dev/ttyUSB1", "B2")};
    EXPECT_TRUE(watch.lookAgain().empty());
    EXPECT_EQ(machine.listings, atStart);
    names = "COM1\nCOM4\n";
    EXPECT_EQ(nodesOf(watch.lookAgain()), std::vector<std::string>{"/dev/ttyUSB1=COM4"});
    EXPECT_EQ(machine.listings, atStart + 1);
}

TEST(AdapterWatch, TheNoticeNamesTheAdapterAndWhereItIs) {
    SerialDevice builtIn;
    builtIn.devnode = "\\\\.\\COM5";
    builtIn.product = "serial port \\Device\\Serial0";
    const std::pair<PluggedAdapter, const char*> cases[] = {
        {{ftdi("/dev/ttyUSB1", "B2"), "COM4"}, "USB serial adapter (FTDI FT232R USB UART) plugged in: COM 4"},
        {{ftdi("/dev/ttyUSB1", "B2"), ""}, "USB serial adapter (FTDI FT232R USB UART) plugged in: /dev/ttyUSB1"},
        {{builtIn, "COM5"}, "Serial port (serial port \\Device\\Serial0) plugged in: COM 5"},
    };
    for (const auto& [adapter, text] : cases) EXPECT_EQ(pluggedAdapterText(adapter), text);
}

// Run by ctest under umockdev with the fake tree of one FTDI adapter: the
// watch started before it was there (an empty first listing) finds it in
// udev's listing, with its USB names. No ports-folder link leads to it, so
// the notice names its node (the window then offers Serial Ports...).
TEST(AdapterWatch, TheFakeFtdiAdapterUnderUmockdev) {
    const char* tree = std::getenv("NV_FAKE_DEVICE_TREE");
    if (!tree || std::string(tree) != "ftdi") GTEST_SKIP() << "runs under umockdev only";
    ScratchFolder ports;
    bool first = true;
    AdapterWatch watch(
        [&] {
            const bool before = std::exchange(first, false);
            return before ? SerialDeviceListing{} : listSerialDevices();
        },
        [&](const SerialDevice& device) { return comPortsLeadingTo(device, ports.str()); });
    const std::vector<PluggedAdapter> plugged = watch.lookAgain();
    ASSERT_EQ(plugged.size(), 1u);
    EXPECT_EQ(plugged[0].device.serialNumber, "A50285BI");
    EXPECT_EQ(pluggedAdapterText(plugged[0]), "USB serial adapter (FTDI FT232R USB UART) plugged in: /dev/ttyUSB0");
    EXPECT_TRUE(watch.lookAgain().empty());
}

} // namespace
} // namespace nv::test
