#include "common/link_placement.h"

#include "common/file_replacement.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace nv {

namespace {

bool sameLink(int folder, const std::string& name, const PlacedLink& placed) {
    struct stat s {};
    // The number of a removed link is soon given to the next one made, so
    // the moment of its last change tells them apart too.
    return ::fstatat(folder, name.c_str(), &s, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(s.st_mode) &&
           s.st_dev == placed.device && s.st_ino == placed.inode &&
           static_cast<long long>(s.st_ctim.tv_sec) == placed.changedSeconds &&
           static_cast<long long>(s.st_ctim.tv_nsec) == placed.changedNanoseconds;
}

} // namespace

PlacedLink placeLink(const std::filesystem::path& entry, const std::string& target, bool replace) {
    PlacedLink result;
    const std::filesystem::path folderPath = entry.has_parent_path() ? entry.parent_path() : ".";
    const std::string name = entry.filename().string();
    const int folder = ::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
        result.problem = std::strerror(errno);
        return result;
    }
    std::string made = name;
    int error = 0;
    if (!replace) {
        if (::symlinkat(target.c_str(), folder, name.c_str()) != 0) error = errno;
    } else {
        error = EEXIST;
        for (int attempt = 0; attempt < 100 && error == EEXIST; ++attempt) {
            made = unpredictableNameBeside(name);
            error = ::symlinkat(target.c_str(), folder, made.c_str()) == 0 ? 0 : errno;
        }
    }
    struct stat s {};
    if (error == 0 && ::fstatat(folder, made.c_str(), &s, AT_SYMLINK_NOFOLLOW) == 0) result.inode = s.st_ino;
    // A rename puts the new link in the old one's place without a moment
    // in which the name leads nowhere.
    if (error == 0 && made != name && ::renameat(folder, made.c_str(), folder, name.c_str()) != 0) {
        error = errno;
        ::unlinkat(folder, made.c_str(), 0);
    }
    // The rename is a change of the link too: what it is like is taken now.
    if (error == 0 && ::fstatat(folder, name.c_str(), &s, AT_SYMLINK_NOFOLLOW) == 0 && s.st_ino == result.inode) {
        result.device = s.st_dev;
        result.changedSeconds = s.st_ctim.tv_sec;
        result.changedNanoseconds = s.st_ctim.tv_nsec;
    }
    if (error == 0) {
        ::fsync(folder);
        result.outcome = LinkPlacement::Placed;
    } else {
        result.outcome = error == EEXIST ? LinkPlacement::NameTaken : LinkPlacement::Failed;
        result.problem = std::strerror(error);
    }
    ::close(folder);
    return result;
}

void removePlacedLink(const std::filesystem::path& entry, const PlacedLink& placed) {
    if (placed.outcome != LinkPlacement::Placed) return;
    const std::filesystem::path folderPath = entry.has_parent_path() ? entry.parent_path() : ".";
    const int folder = ::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) return;
    const std::string name = entry.filename().string();
    if (sameLink(folder, name, placed) && ::unlinkat(folder, name.c_str(), 0) == 0) ::fsync(folder);
    ::close(folder);
}

} // namespace nv
