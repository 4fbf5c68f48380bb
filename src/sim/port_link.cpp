#include "sim/port_link.h"

#include <filesystem>
#include <stdexcept>
#include <string_view>

namespace nv::sim {

namespace fs = std::filesystem;

namespace {

bool leadsToPseudoTerminal(const fs::path& target) {
    constexpr std::string_view ptsFolder = "/dev/pts/";
    return target.string().compare(0, ptsFolder.size(), ptsFolder) == 0;
}

// Whether an existing entry of that name may be replaced; throws when not.
void checkReplaceable(const fs::path& path) {
    std::error_code ec;
    const fs::file_status status = fs::symlink_status(path, ec);
    if (ec || status.type() == fs::file_type::not_found) return;
    if (status.type() != fs::file_type::symlink)
        throw std::runtime_error(path.string() + " exists and is not a link; remove it or choose another port");
    const fs::path target = fs::read_symlink(path, ec);
    if (ec || !fs::exists(path, ec) || leadsToPseudoTerminal(target)) return;
    throw std::runtime_error(path.string() + " already leads to " + target.string() +
                             "; remove that link or choose another port");
}

} // namespace

PortLink::PortLink(const std::string& portsFolder, const std::string& portName, const std::string& target)
    : m_target(target) {
    if (portName.empty() || portName.find('/') != std::string::npos || portName == "." || portName == "..")
        throw std::runtime_error("not a port name: '" + portName + "'");
    const fs::path folder(portsFolder);
    const fs::path path = folder / portName;
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec) throw std::runtime_error("cannot create the ports folder " + folder.string() + ": " + ec.message());
    checkReplaceable(path);

    // Made under another name and renamed over the old one, so the tool never
    // finds the entry missing halfway.
    const fs::path temporary = folder / ("." + portName + ".nv820-sim");
    fs::remove(temporary, ec);
    fs::create_symlink(target, temporary, ec);
    if (ec) throw std::runtime_error("cannot create the link " + temporary.string() + ": " + ec.message());
    fs::rename(temporary, path, ec);
    if (ec) {
        fs::remove(temporary, ec);
        throw std::runtime_error("cannot create the link " + path.string() + ": " + ec.message());
    }
    m_path = path.string();
    m_linked = true;
}

PortLink::~PortLink() { remove(); }

void PortLink::remove() noexcept {
    if (!m_linked) return;
    m_linked = false;
    std::error_code ec;
    if (fs::is_symlink(m_path, ec) && fs::read_symlink(m_path, ec) == fs::path(m_target)) fs::remove(m_path, ec);
}

} // namespace nv::sim
