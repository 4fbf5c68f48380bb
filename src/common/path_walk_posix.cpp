/*
 * Resolves a path one component at a time with fstatat and openat, starting at the root or the
 * current folder and keeping the folder reached open. A link is checked against the owner rule,
 * then read, and its target's parts are put in front of the rest. walk does the work; walkToName
 * and openFolderByWalk differ only in whether the last component comes back as a name or is opened
 * as a folder. openPlainFileByWalk builds on walkToName.
 */
#include "common/path_walk.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <deque>
#include <vector>

namespace nv {

namespace fs = std::filesystem;

namespace {

// As many links as the system itself follows before it calls it a loop.
constexpr int kMaxLinkHops = 40;

// Splits on '/' and drops empty pieces, so "/a//b/" gives a and b; the caller reads the leading
// '/' itself.
std::deque<std::string> partsOf(const std::string& text) {
    std::deque<std::string> parts;
    std::size_t at = 0;
    while (at <= text.size()) {
        const std::size_t slash = text.find('/', at);
        const std::size_t end = slash == std::string::npos ? text.size() : slash;
        if (end > at) parts.push_back(text.substr(at, end - at));
        if (slash == std::string::npos) break;
        at = slash + 1;
    }
    return parts;
}

// A folder opened to work in and to be synced; one that may be searched but
// not listed is opened for reference only.
Descriptor openFolderAt(int base, const char* name) {
    int fd = ::openat(base, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0 && errno == EACCES) fd = ::openat(base, name, O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    return Descriptor(fd);
}

enum class Want { Name, Folder };

// The one walk behind both entry points: ends with the folder open and, for
// a name, the last name in it.
bool walk(const fs::path& path, Want want, Descriptor& current, std::string& name, std::string& problem) {
    const std::string shown = path.string();
    const std::string text = path.string();
    if (text.empty()) {
        problem = "an empty name";
        return false;
    }
    // An absolute path starts from the root, any other from the current folder.
    current = openFolderAt(AT_FDCWD, text.front() == '/' ? "/" : ".");
    if (!current.valid()) {
        problem = "the folder of " + shown + " cannot be opened (" + std::strerror(errno) + ")";
        return false;
    }
    std::deque<std::string> pending = partsOf(text);
    for (int hops = 0; !pending.empty();) {
        const std::string part = pending.front();
        pending.pop_front();
        // "." is skipped, but ".." goes through fstatat and openat like any name, so it leads to
        // the parent of the folder actually reached, even after a link.
        if (part == ".") continue;
        const bool last = pending.empty();
        struct stat entry {};
        if (::fstatat(current.get(), part.c_str(), &entry, AT_SYMLINK_NOFOLLOW) != 0) {
            const int error = errno;
            // A missing last name is accepted for a name walk, as a file still to be made; a
            // missing folder on the way, or a missing "..", fails.
            if (error == ENOENT && last && want == Want::Name && part != "..") {
                name = part;
                return true;
            }
            problem = "the folder of " + shown + " cannot be opened (" + std::strerror(error) + ")";
            return false;
        }
        if (S_ISLNK(entry.st_mode)) {
            struct stat folder {};
            if (::fstat(current.get(), &folder) != 0 || (othersMayChange(folder) && !trustedOwner(entry.st_uid))) {
                problem = shown + " leads through a link of another user in a folder others may write to; "
                                  "it is not followed";
                return false;
            }
            // Only links count toward the limit, so the 41st link met ends the walk.
            if (++hops > kMaxLinkHops) {
                problem = shown + " is a loop of links";
                return false;
            }
            std::vector<char> target(4096);
            const ssize_t length = ::readlinkat(current.get(), part.c_str(), target.data(), target.size());
            // A length that fills the 4096-byte buffer may be cut off, and zero leaves no target,
            // so both fail; this also keeps aim.front() below valid.
            if (length <= 0 || static_cast<std::size_t>(length) >= target.size()) {
                problem = shown + ": its link cannot be read";
                return false;
            }
            const std::string aim(target.data(), static_cast<std::size_t>(length));
            std::deque<std::string> more = partsOf(aim);
            // For a/l/f with l pointing to /x/y, pending becomes x, y, f and the walk restarts at
            // the root; a relative target goes on from the folder that holds the link.
            pending.insert(pending.begin(), more.begin(), more.end());
            if (aim.front() == '/') current = openFolderAt(AT_FDCWD, "/");
            if (!current.valid()) {
                problem = "the folder of " + shown + " cannot be opened (" + std::strerror(errno) + ")";
                return false;
            }
            continue;
        }
        // The last name is handed back without checking its type; openPlainFileByWalk examines it.
        if (last && want == Want::Name) {
            if (part == "..") break;
            name = part;
            return true;
        }
        if (!S_ISDIR(entry.st_mode)) {
            problem = "the folder of " + shown + " cannot be opened (" + std::strerror(ENOTDIR) + ")";
            return false;
        }
        Descriptor next = openFolderAt(current.get(), part.c_str());
        if (!next.valid()) {
            problem = "the folder of " + shown + " cannot be opened (" + std::strerror(errno) + ")";
            return false;
        }
        current = std::move(next);
    }
    // The components ran out on a folder, as with a/b/.. or a link to a folder, which a name walk
    // cannot use.
    if (want == Want::Name) {
        problem = shown + " is a folder, not a file";
        return false;
    }
    return true;
}

} // namespace

Descriptor& Descriptor::operator=(Descriptor&& other) noexcept {
    if (this != &other) {
        reset();
        m_fd = other.release();
    }
    return *this;
}

// The descriptor is emptied before closing, so it is never closed twice even when close fails.
bool Descriptor::close() {
    const int fd = release();
    return fd < 0 || ::close(fd) == 0;
}

void Descriptor::reset() {
    if (m_fd >= 0) ::close(m_fd);
    m_fd = -1;
}

bool trustedOwner(uid_t owner) { return owner == ::geteuid() || owner == 0; }

bool othersMayChange(const struct stat& folder) {
    return (folder.st_mode & (S_IWGRP | S_IWOTH)) != 0 || !trustedOwner(folder.st_uid);
}

bool walkToName(const fs::path& path, WalkedName& out) {
    const fs::path leaf = path.filename();
    // Rejected before walking: "a/" has an empty file name, and "a/." and "a/.." name folders.
    if (leaf.empty() || leaf == "." || leaf == "..") {
        out.problem = path.string() + " is a folder, not a file";
        return false;
    }
    return walk(path, Want::Name, out.folder, out.name, out.problem);
}

Descriptor openFolderByWalk(const fs::path& path, std::string& problem) {
    Descriptor folder;
    std::string unused;
    if (!walk(path, Want::Folder, folder, unused, problem)) return Descriptor();
    return folder;
}

Descriptor openPlainFileByWalk(const fs::path& path, std::string& problem, bool& missing) {
    missing = false;
    WalkedName walked;
    if (!walkToName(path, walked)) {
        missing = errno == ENOENT;
        problem = walked.problem;
        return Descriptor();
    }
    struct stat examined {};
    if (::fstatat(walked.folder.get(), walked.name.c_str(), &examined, AT_SYMLINK_NOFOLLOW) != 0) {
        missing = errno == ENOENT;
        problem = std::strerror(errno);
        return Descriptor();
    }
    if (!S_ISREG(examined.st_mode)) {
        problem = "not a plain file";
        return Descriptor();
    }
    // A link or FIFO swapped in after the fstatat fails to open or does not block, thanks to
    // O_NOFOLLOW and O_NONBLOCK; the device and inode check below catches any other swap.
    Descriptor file(::openat(walked.folder.get(), walked.name.c_str(),
                             O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!file.valid()) {
        missing = errno == ENOENT;
        problem = std::strerror(errno);
        return Descriptor();
    }
    struct stat opened {};
    if (::fstat(file.get(), &opened) != 0 || opened.st_dev != examined.st_dev || opened.st_ino != examined.st_ino) {
        problem = "it changed while it was being opened";
        return Descriptor();
    }
    return file;
}

} // namespace nv
