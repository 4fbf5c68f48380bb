// Windows: every serial port the system has is a value under SERIALCOMM,
// its data the COM name; the list is read each look and the devices listed
// again only when it changed. The COM name is the device's own.
#include "link/adapter_watch.h"

#include "common/wide_text_win32.h"

#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

namespace nv {

namespace {

constexpr const char* kDeviceNamePrefix = "\\\\.\\";

// The COM names under SERIALCOMM, sorted and joined; "" when the key is
// not there (no serial port at all).
std::string serialCommNames() {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, L"HARDWARE\\DEVICEMAP\\SERIALCOMM", 0, KEY_READ, &key) != ERROR_SUCCESS)
        return {};
    std::vector<std::string> names;
    for (DWORD index = 0;; ++index) {
        wchar_t value[256] = {};
        DWORD valueLength = sizeof value / sizeof value[0];
        wchar_t data[64] = {};
        DWORD dataSize = sizeof data - sizeof(wchar_t);
        DWORD type = 0;
        const LONG status = RegEnumValueW(key, index, value, &valueLength, nullptr, &type,
                                          reinterpret_cast<BYTE*>(data), &dataSize);
        if (status == ERROR_NO_MORE_ITEMS) break;
        if (status == ERROR_SUCCESS && type == REG_SZ) names.push_back(utf8FromWide(data));
    }
    RegCloseKey(key);
    std::sort(names.begin(), names.end());
    std::string joined;
    for (const std::string& name : names) joined += name + "\n";
    return joined;
}

std::vector<std::string> ownComName(const SerialDevice& device) {
    if (!device.devnode.starts_with(kDeviceNamePrefix)) return {};
    return {device.devnode.substr(std::string(kDeviceNamePrefix).size())};
}

} // namespace

AdapterWatch systemAdapterWatch(const std::string& /*portsFolder*/) {
    return AdapterWatch([] { return listSerialDevices(); }, ownComName, serialCommNames);
}

} // namespace nv
