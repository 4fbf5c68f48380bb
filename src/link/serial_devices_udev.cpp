// The listing and the hot-plug monitor on libudev (Linux).
#include "link/serial_devices.h"

#include <libudev.h>

#include <algorithm>
#include <filesystem>
#include <map>

namespace nv {

namespace fs = std::filesystem;

namespace {

// One overload per libudev handle type lets UdevPtr<T> drop that handle's reference when it leaves
// scope.
struct UdevDeleter {
    void operator()(udev* u) const { udev_unref(u); }
    void operator()(udev_enumerate* e) const { udev_enumerate_unref(e); }
    void operator()(udev_device* d) const { udev_device_unref(d); }
    void operator()(udev_monitor* m) const { udev_monitor_unref(m); }
};
template <typename T> using UdevPtr = std::unique_ptr<T, UdevDeleter>;

// Turns a null string from libudev into "".
std::string text(const char* value) { return value ? value : ""; }

// Strips spaces, tabs and newlines at both ends, so "  FTDI\n" becomes "FTDI". An all-blank value
// becomes "".
std::string trimmed(std::string value) {
    const auto first = value.find_first_not_of(" \t\n");
    if (first == std::string::npos) return {};
    return value.substr(first, value.find_last_not_of(" \t\n") - first + 1);
}

// devnode -> first by-id link (sorted), read from the folder itself.
std::map<std::string, std::string> byIdLinks(const std::string& folder) {
    // An unreadable folder gives an empty map, since iteration stops at the first error.
    std::vector<fs::path> entries;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        entries.push_back(it->path());
    // Sorted so that emplace, which never overwrites, keeps the first link in path order when
    // several links lead to one node.
    std::sort(entries.begin(), entries.end());
    std::map<std::string, std::string> links;
    for (const auto& entry : entries) {
        // Links whose target cannot be resolved are skipped; each canonical call resets ec.
        const fs::path node = fs::canonical(entry, ec);
        if (!ec) links.emplace(node.string(), entry.string());
    }
    return links;
}

// Does nothing unless the tty has a usb_device ancestor. Then it sets usb and the id and name
// attributes, each trimmed.
void fillUsbNames(udev_device* tty, SerialDevice& device) {
    // Borrowed from tty: the parent lives as long as the child.
    udev_device* usb = udev_device_get_parent_with_subsystem_devtype(tty, "usb", "usb_device");
    if (!usb) return;
    device.usb = true;
    device.vendorId = trimmed(text(udev_device_get_sysattr_value(usb, "idVendor")));
    device.productId = trimmed(text(udev_device_get_sysattr_value(usb, "idProduct")));
    device.manufacturer = trimmed(text(udev_device_get_sysattr_value(usb, "manufacturer")));
    device.product = trimmed(text(udev_device_get_sysattr_value(usb, "product")));
    device.serialNumber = trimmed(text(udev_device_get_sysattr_value(usb, "serial")));
    // Adapters without name strings: udev's hardware database may know them.
    if (device.manufacturer.empty())
        device.manufacturer = text(udev_device_get_property_value(usb, "ID_VENDOR_FROM_DATABASE"));
    if (device.product.empty())
        device.product = text(udev_device_get_property_value(usb, "ID_MODEL_FROM_DATABASE"));
}

// Built with two null pointers when setup failed, then fd gives -1 and takeChanges false.
// Otherwise the caller polls fd and calls takeChanges, which drains every queued notice and
// reports only whether there was any.
class UdevMonitor final : public SerialDeviceMonitor {
public:
    UdevMonitor(UdevPtr<udev> context, UdevPtr<udev_monitor> monitor)
        : m_udev(std::move(context)), m_monitor(std::move(monitor)) {}
    int fd() const override { return m_monitor ? udev_monitor_get_fd(m_monitor.get()) : -1; }
    bool takeChanges() override {
        bool any = false;
        if (!m_monitor) return false;
        while (UdevPtr<udev_device> device{udev_monitor_receive_device(m_monitor.get())}) any = true;
        return any;
    }

private:
    // Declared before m_monitor, so it is destroyed after it and the context outlives the monitor.
    UdevPtr<udev> m_udev;
    UdevPtr<udev_monitor> m_monitor;
};

} // namespace

// Enumerates the tty subsystem and skips nodes with no device node or no parent, plus platform
// ttyS ports. It fills driver, USB names and by-id link, and sorts by node. error is set only when
// udev fails, and devices are then empty.
SerialDeviceListing listSerialDevices(const std::string& byIdFolder) {
    SerialDeviceListing listing;
    UdevPtr<udev> context{udev_new()};
    if (!context) {
        listing.error = "udev is not available";
        return listing;
    }
    UdevPtr<udev_enumerate> enumerate{udev_enumerate_new(context.get())};
    if (!enumerate || udev_enumerate_add_match_subsystem(enumerate.get(), "tty") < 0 ||
        udev_enumerate_scan_devices(enumerate.get()) < 0) {
        listing.error = "udev could not list the serial devices";
        return listing;
    }
    const auto links = byIdLinks(byIdFolder);
    udev_list_entry* entry = nullptr;
    udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumerate.get())) {
        // Owned per iteration; the parent and grandparent below are borrowed from it.
        UdevPtr<udev_device> tty{udev_device_new_from_syspath(context.get(), udev_list_entry_get_name(entry))};
        if (!tty) continue;
        const std::string devnode = text(udev_device_get_devnode(tty.get()));
        udev_device* parent = udev_device_get_parent(tty.get());
        // Virtual terminals and the console have no parent device.
        if (devnode.empty() || !parent) continue;
        const std::string parentSubsystem = text(udev_device_get_subsystem(parent));
        const std::string name = text(udev_device_get_sysname(tty.get()));
        // The kernel makes ttyS0..ttyS31 on the platform bus whether or not a
        // UART is there; real built-in ports sit on pnp or pci.
        if (parentSubsystem == "platform" && name.rfind("ttyS", 0) == 0) continue;
        SerialDevice device;
        device.devnode = devnode;
        // The parent's driver, or else the grandparent's when the parent has none.
        device.driver = text(udev_device_get_driver(parent));
        if (device.driver.empty()) {
            if (udev_device* grand = udev_device_get_parent(parent)) device.driver = text(udev_device_get_driver(grand));
        }
        fillUsbNames(tty.get(), device);
        // The map is keyed by canonical node, so it matches only when udev's devnode is already
        // canonical.
        if (const auto link = links.find(devnode); link != links.end()) device.byIdPath = link->second;
        listing.devices.push_back(std::move(device));
    }
    // The order is by string, so "/dev/ttyUSB10" sorts before "/dev/ttyUSB2".
    std::sort(listing.devices.begin(), listing.devices.end(),
              [](const SerialDevice& a, const SerialDevice& b) { return a.devnode < b.devnode; });
    return listing;
}

// Never returns null: a failure sets *error (when given) and returns an inert monitor. Callers can
// therefore always call fd and takeChanges.
std::unique_ptr<SerialDeviceMonitor> makeSerialDeviceMonitor(std::string* error) {
    auto fail = [&](const char* why) -> std::unique_ptr<SerialDeviceMonitor> {
        if (error) *error = why;
        return std::make_unique<UdevMonitor>(nullptr, nullptr);
    };
    UdevPtr<udev> context{udev_new()};
    if (!context) return fail("udev is not available");
    UdevPtr<udev_monitor> monitor{udev_monitor_new_from_netlink(context.get(), "udev")};
    if (!monitor) return fail("udev's notices cannot be received here");
    // Only tty-subsystem notices of any devtype get through, and the filter is set before
    // receiving is enabled.
    if (udev_monitor_filter_add_match_subsystem_devtype(monitor.get(), "tty", nullptr) < 0 ||
        udev_monitor_enable_receiving(monitor.get()) < 0)
        return fail("udev's notices cannot be received here");
    return std::make_unique<UdevMonitor>(std::move(context), std::move(monitor));
}

} // namespace nv
