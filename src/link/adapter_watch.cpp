/*
 * Finds newly plugged serial adapters by comparing each listing with the identities seen at the
 * last look. The constructor takes the current devices as known. lookAgain reports only unknown
 * identities and then replaces the known set with the current one.
 */
#include "link/adapter_watch.h"

#include <utility>

namespace nv {

namespace {

// Which device it is: the same node with another adapter behind it (one
// pulled and another plugged in between two looks) is another device.
std::string identity(const SerialDevice& device) {
    // Node, USB ids and serial joined, so another adapter on the same node is a new identity.
    return device.devnode + "|" + device.vendorId + ":" + device.productId + "|" + device.serialNumber;
}

} // namespace

std::string pluggedAdapterText(const PluggedAdapter& adapter) {
    const std::string what = adapter.device.usb ? "USB serial adapter" : "Serial port";
    const std::string where = adapter.portName.empty() ? adapter.device.devnode : comDisplayName(adapter.portName);
    return what + " (" + deviceTitle(adapter.device) + ") plugged in: " + where;
}

AdapterWatch::AdapterWatch(ListDevices list, ComNamesOf comNames, ChangeStamp stamp)
    : m_list(std::move(list)), m_comNames(std::move(comNames)), m_stamp(std::move(stamp)) {
    // The stamp is taken first, so the first lookAgain lists devices only once it changes.
    if (m_stamp) m_lastStamp = m_stamp();
    m_known = present();
}

std::set<std::string> AdapterWatch::present() {
    std::set<std::string> out;
    for (const SerialDevice& device : m_list().devices) out.insert(identity(device));
    return out;
}

std::vector<PluggedAdapter> AdapterWatch::lookAgain() {
    if (m_stamp) {
        std::string stamp = m_stamp();
        if (stamp == m_lastStamp) return {};
        m_lastStamp = std::move(stamp);
    }
    const SerialDeviceListing listing = m_list();
    if (!listing.error.empty()) return {};
    std::vector<PluggedAdapter> plugged;
    std::set<std::string> now;
    for (const SerialDevice& device : listing.devices) {
        const std::string id = identity(device);
        now.insert(id);
        if (m_known.count(id) != 0) continue;
        const std::vector<std::string> names = m_comNames(device);
        // Only the first COM name is kept. An empty one makes pluggedAdapterText show the node.
        plugged.push_back({device, names.empty() ? std::string() : names.front()});
    }
    m_known = std::move(now);
    return plugged;
}

} // namespace nv
