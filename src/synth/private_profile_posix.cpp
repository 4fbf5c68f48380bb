// Private profile files on systems without profile calls of their own: the
// text rules of private_profile.cpp over a file read whole and replaced whole.
// What the profile calls would do with an unusual file is kept: a link is
// followed, a file the user may not write is left as it is, and anything but
// a plain file (a pipe, a device) is as good as no file, never a wait or an
// open. A settings file in a folder the user may not change is written in
// place (see FileReplacement).

#include "synth/private_profile.h"

#include "common/file_replacement.h"
#include "common/path_walk.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>

namespace nv {

namespace {

// A settings file is a few kilobytes; a far larger one is no settings file
// and is not read into memory.
constexpr off_t kMaxProfileSize = 16 * 1024 * 1024;

enum class FileState { Missing, Unusable, Read };

struct ProfileFile {
    FileState state = FileState::Missing;
    std::string text;
};

ProfileFile readProfileFile(const std::string& path) {
    // Judged before it is opened: a device (a serial adapter's DTR rises on
    // open) or a pipe is never opened.
    std::string why;
    bool missing = false;
    const Descriptor file = openPlainFileByWalk(path, why, missing);
    if (!file.valid()) return {missing ? FileState::Missing : FileState::Unusable, {}};
    struct stat info {};
    if (::fstat(file.get(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_size > kMaxProfileSize)
        return {FileState::Unusable, {}};

    ProfileFile result{FileState::Read, {}};
    std::array<char, 8192> piece{};
    for (;;) {
        const ssize_t got = ::read(file.get(), piece.data(), piece.size());
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            return {FileState::Unusable, {}};
        }
        result.text.append(piece.data(), static_cast<std::size_t>(got));
        if (result.text.size() > static_cast<std::size_t>(kMaxProfileSize)) return {FileState::Unusable, {}};
    }
    return result;
}

} // namespace

std::string readProfileString(const std::string& path, std::string_view section,
                              std::string_view key, std::string_view defaultText) {
    const ProfileFile file = readProfileFile(path);
    if (file.state == FileState::Read) {
        if (auto value = findProfileValue(file.text, section, key)) return *value;
    }
    return profileDefault(defaultText);
}

bool writeProfileString(const std::string& path, std::string_view section, std::string_view key,
                        std::string_view value) {
    // A file that cannot be read cannot be rewritten without losing what it holds.
    const ProfileFile file = readProfileFile(path);
    if (file.state == FileState::Unusable) return false;
    const std::string updated = setProfileValue(file.text, section, key, value);
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(updated.data());
    // The settings file may live in a folder the user may not change.
    return replaceFileContent(path, std::span(bytes, updated.size()), kOrdinaryFileMode, InPlace::Allowed) ==
           ReplaceResult::Replaced;
}

} // namespace nv
