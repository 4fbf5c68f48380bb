// A unit's port on Windows: the system's own COM names, COM1 to COM256, as
// the user types them ("COM3", "com3", "COM 3") or as a device path
// ("\\.\COM12"). There is no ports folder: the Device Manager gives each
// adapter its number.
#include "cli/port_target.h"

#include "cli/exit_code.h"
#include "link/comm_port.h"
#include "link/comm_error.h"
#include "link/connection.h"
#include "link/port_names.h"

#include "common/wide_text_win32.h"

#include <cctype>
#include <cstdlib>

namespace nv::cli {

namespace {

constexpr int kHighestComNumber = 256;
constexpr std::string_view kDevicePrefix = "\\\\.\\";

const char* const kWhereNumbersAre =
    "The Device Manager shows each adapter's number under \"Ports (COM & LPT)\"; nv820 ports lists what is there";

// 0..255 for COM1..COM256, any case, a blank or the device prefix allowed.
std::optional<int> comIndex(std::string name) {
    if (name.starts_with(kDevicePrefix)) name.erase(0, kDevicePrefix.size());
    if (name.size() < 4) return std::nullopt;
    for (std::size_t i = 0; i < 3; ++i)
        if (std::toupper(static_cast<unsigned char>(name[i])) != "COM"[i]) return std::nullopt;
    std::string digits = name.substr(3);
    if (!digits.empty() && digits.front() == ' ') digits.erase(0, 1);
    if (digits.empty() || digits.size() > 3 || digits.front() == '0') return std::nullopt;
    for (const char c : digits)
        if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    const int n = std::atoi(digits.c_str());
    if (n < 1 || n > kHighestComNumber) return std::nullopt;
    return n - 1;
}

} // namespace

PortTarget portTarget(const std::string& name, const std::string& /*portsFolder*/) {
    const auto index = comIndex(name);
    if (!index)
        throw CliError(ExitCode::BadInput,
                       "\"" + name + "\" is no port: name one of COM1 to COM256, such as COM3 or \\\\.\\COM12");
    PortTarget target;
    target.comIndex = *index;
    target.label = portNameForIndex(*index);
    target.device = std::string(kDevicePrefix) + target.label;
    // The port opens by its COM name; the system adds the device prefix.
    target.openPath = target.label;
    return target;
}

std::vector<PortTarget> portTargets(const std::vector<std::string>& names, const std::string& portsFolder) {
    std::vector<PortTarget> targets;
    for (const std::string& name : names) {
        PortTarget t = portTarget(name, portsFolder);
        for (const PortTarget& earlier : targets)
            if (earlier.label == t.label)
                throw CliError(ExitCode::BadInput, t.label + " is named twice: name each unit's port once");
        targets.push_back(std::move(t));
    }
    return targets;
}

// Windows tells only at opening whether a COM number has a device behind
// it; openFailureText says so then.
std::optional<std::string> missingDeviceText(const PortTarget&) { return std::nullopt; }

// The unit's row names the port before the text, so the text does not again.
std::string openFailureText(const PortTarget&, const ECommError& e) {
    switch (e.SystemError) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND:
        return std::string("no such port. Check the cable or adapter. ") + kWhereNumbersAre;
    case ERROR_ACCESS_DENIED:
    case ERROR_SHARING_VIOLATION:
        return "busy, another program holds it. Close that program (or the other nv820) and try again";
    default:
        return "cannot be opened (" + systemErrorText(e.SystemError) + ")";
    }
}

} // namespace nv::cli
