// Linux: udev's listing, and the COM names the ports folder's links give;
// the caller looks again when udev's monitor tells of a change.
#include "link/adapter_watch.h"

namespace nv {

AdapterWatch systemAdapterWatch(const std::string& portsFolder) {
    return AdapterWatch([] { return listSerialDevices(); },
                        [portsFolder](const SerialDevice& device) { return comPortsLeadingTo(device, portsFolder); });
}

} // namespace nv
