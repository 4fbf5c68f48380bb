#include "cli/port_target.h"

#include "cli/exit_code.h"
#include "link/comm_port.h"
#include "link/connection.h"
#include "link/port_names.h"
#include "link/serial_devices.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

namespace nv::cli {

namespace fs = std::filesystem;

class PrivatePortsFolder {
public:
    explicit PrivatePortsFolder(const std::string& device) {
        std::string pattern = (fs::temp_directory_path() / "nv820-port-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            throw CliError(ExitCode::LinkFailure, "cannot make a temporary folder for the port " + device);
        m_path = pattern;
        std::error_code ec;
        fs::create_symlink(fs::absolute(device, ec), fs::path(m_path) / "COM1", ec);
        if (ec) throw CliError(ExitCode::LinkFailure, "cannot prepare the port " + device + ": " + ec.message());
    }
    ~PrivatePortsFolder() {
        std::error_code ignored;
        fs::remove_all(m_path, ignored);
    }
    PrivatePortsFolder(const PrivatePortsFolder&) = delete;
    PrivatePortsFolder& operator=(const PrivatePortsFolder&) = delete;
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
};

namespace {

// 0..15 for "COM1".."COM16" (any case, a blank allowed before the number).
std::optional<int> comIndex(const std::string& name) {
    if (name.size() < 4) return std::nullopt;
    for (std::size_t i = 0; i < 3; ++i)
        if (std::toupper(static_cast<unsigned char>(name[i])) != "COM"[i]) return std::nullopt;
    std::string digits = name.substr(3);
    if (!digits.empty() && digits.front() == ' ') digits.erase(0, 1);
    if (digits.empty() || digits.size() > 2 || digits.front() == '0') return std::nullopt;
    for (const char c : digits)
        if (!std::isdigit(static_cast<unsigned char>(c))) return std::nullopt;
    const int n = std::atoi(digits.c_str());
    if (n < 1 || n > 16) return std::nullopt;
    return n - 1;
}

} // namespace

PortTarget portTarget(const std::string& name, const std::string& portsFolder) {
    PortTarget target;
    target.label = name;
    if (const auto index = comIndex(name)) {
        target.portsFolder = portsFolder;
        target.comIndex = *index;
        target.label = portNameForIndex(*index);
        target.device = resolvePortDevice(target.label, portsFolder);
        return target;
    }
    if (name.find('/') == std::string::npos)
        throw CliError(ExitCode::BadInput, "\"" + name + "\" is no port: name one of COM1 to COM16, or a device such as /dev/ttyUSB0");
    target.privateFolder = std::make_shared<PrivatePortsFolder>(name);
    target.portsFolder = target.privateFolder->path();
    target.comIndex = 0;
    target.device = name;
    return target;
}

std::vector<PortTarget> portTargets(const std::vector<std::string>& names, const std::string& portsFolder) {
    std::vector<PortTarget> targets;
    std::vector<fs::path> devices;
    for (const std::string& name : names) {
        PortTarget t = portTarget(name, portsFolder);
        std::error_code ec;
        const fs::path device = fs::weakly_canonical(t.device, ec);
        for (std::size_t i = 0; i < targets.size(); ++i) {
            if (targets[i].label == t.label || (!ec && devices[i] == device))
                throw CliError(ExitCode::BadInput, t.label + " is named twice (" + targets[i].label + " leads to the same device " +
                                                       t.device + "): name each unit's port once");
        }
        targets.push_back(std::move(t));
        devices.push_back(ec ? fs::path() : device);
    }
    return targets;
}

std::optional<std::string> portProblem(const PortTarget& target) {
    const std::string where = target.label == target.device ? target.label : target.label + " (" + target.device + ")";
    std::error_code ec;
    if (!fs::exists(target.device, ec)) {
        return where + ": no such device. Check the cable or adapter, or point the COM entry at it: ln -sf /dev/ttyUSB0 " +
               (fs::path(defaultPortsFolder()) / target.label).string() + " (nv820 ports lists what is there)";
    }
    TCommPort port(target.portsFolder);
    try {
        port.OpenWith(kLinkBaudRate, portNameForIndex(target.comIndex), kLinkFraming8N2);
        port.Close();
        return std::nullopt;
    } catch (const ECommError& e) {
        const int error = static_cast<int>(e.SystemError);
        if (error == EBUSY || error == EWOULDBLOCK)
            return where + ": busy, another program holds it. Close that program (or the other nv820) and try again";
        if (error == EACCES || error == EPERM) return where + ": no permission. " + permissionAdvice(target.device);
        return where + ": cannot be opened (" + std::string(std::strerror(error)) + ")";
    }
}

} // namespace nv::cli
