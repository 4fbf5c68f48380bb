#include "common/file_replacement.h"

#include <fstream>
#include <iterator>
#include <string>
#include <system_error>

namespace nv {

namespace fs = std::filesystem;

namespace {

// As many links as the system itself follows before it calls it a loop.
constexpr int kMaxLinkHops = 40;

// A name beside the target that no file has yet, created empty; nothing when
// the folder takes no new file.
std::optional<fs::path> createFreshBeside(const fs::path& target) {
    std::error_code ec;
    for (int n = 0; n < 1000; ++n) {
        fs::path candidate = target;
        candidate += ".saving" + (n == 0 ? std::string() : std::to_string(n));
        if (fs::exists(fs::symlink_status(candidate, ec))) continue;
        std::ofstream probe(candidate, std::ios::out | std::ios::binary);
        if (!probe.is_open()) return std::nullopt;
        return candidate;
    }
    return std::nullopt;
}

// Whether an existing file could be written over; opening it for update
// neither shortens nor changes it.
bool canWriteOver(const fs::path& path) {
    std::fstream probe(path, std::ios::in | std::ios::out | std::ios::binary);
    return probe.is_open();
}

std::vector<std::uint8_t> contentOf(const fs::path& path) {
    std::ifstream in(path, std::ios::in | std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

} // namespace

std::optional<fs::path> finalTarget(const fs::path& path) {
    fs::path at = path;
    for (int hop = 0; hop <= kMaxLinkHops; ++hop) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(at, ec))) return at;
        const fs::path next = fs::read_symlink(at, ec);
        if (ec) return std::nullopt;
        at = next.is_absolute() ? next : at.parent_path() / next;
    }
    return std::nullopt;
}

bool writeWholeFile(const fs::path& path, std::span<const std::uint8_t> bytes) {
    std::ofstream out(path, std::ios::out | std::ios::binary | std::ios::trunc);
    if (!out.is_open()) return false;
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.close();  // a failed flush or close sets the failure state
    return !out.fail();
}

FileReplacement::FileReplacement(const fs::path& path) {
    const std::optional<fs::path> target = finalTarget(path);
    if (!target) return;
    m_target = *target;

    std::error_code ec;
    const fs::file_status status = fs::symlink_status(m_target, ec);
    m_existed = fs::exists(status);
    // A folder, pipe or device is no file to replace; one the user may not
    // write is left as it is, although the folder might let it be replaced.
    if (m_existed && (!fs::is_regular_file(status) || !canWriteOver(m_target))) return;
    m_permissions = status.permissions();

    if (const std::optional<fs::path> fresh = createFreshBeside(m_target)) {
        m_fresh = *fresh;
        m_mode = Mode::Beside;
        return;
    }
    // The folder takes no new file, but the file itself may be written.
    if (m_existed) {
        m_oldContent = contentOf(m_target);
        m_mode = Mode::InPlace;
    }
}

FileReplacement::~FileReplacement() {
    std::error_code ec;
    if (!m_fresh.empty()) fs::remove(m_fresh, ec);
}

ReplaceResult FileReplacement::commit(std::span<const std::uint8_t> bytes, const FileWriter& write) {
    const Mode mode = m_mode;
    m_mode = Mode::Refused;  // one commit only
    switch (mode) {
        case Mode::Beside: return commitBeside(bytes, write);
        case Mode::InPlace: return commitInPlace(bytes, write);
        case Mode::Refused: break;
    }
    return ReplaceResult::NotOpened;
}

ReplaceResult FileReplacement::commitBeside(std::span<const std::uint8_t> bytes, const FileWriter& write) {
    std::error_code ec;
    bool ok = write(m_fresh, bytes);
    if (ok && m_existed) fs::permissions(m_fresh, m_permissions, fs::perm_options::replace, ec);
    if (ok) {
        fs::rename(m_fresh, m_target, ec);
        ok = !ec;
    }
    if (!ok) return ReplaceResult::WriteFailed;  // the destructor removes the new file
    m_fresh.clear();
    return ReplaceResult::Replaced;
}

ReplaceResult FileReplacement::commitInPlace(std::span<const std::uint8_t> bytes, const FileWriter& write) {
    if (write(m_target, bytes)) return ReplaceResult::Replaced;
    // Writing began by emptying the file, so the room its old content took
    // is free again for putting it back.
    writeWholeFile(m_target, m_oldContent);
    return ReplaceResult::WriteFailed;
}

ReplaceResult replaceFileContent(const fs::path& path, std::span<const std::uint8_t> bytes) {
    FileReplacement replacement(path);
    return replacement.commit(bytes);
}

} // namespace nv
