#pragma once
// Walking a path the way another local user cannot turn: every component is
// opened relative to the folder before it and never through a link, and a
// link met on the way is read and followed here, under one rule, rather than
// by the kernel. The rule: a link whose owner is neither the user nor root is
// not followed when it lies in a folder others may change (one others may
// write to, or one owned by another user, who may swap its entries at will).
// The kernel's own protection covers links in sticky folders only, and only
// when fs.protected_symlinks is on. POSIX only.

#include <sys/stat.h>
#include <sys/types.h>

#include <filesystem>
#include <string>

namespace nv {

// A descriptor that is closed when it goes.
class Descriptor {
public:
    Descriptor() = default;
    explicit Descriptor(int fd) : m_fd(fd) {}
    ~Descriptor() { reset(); }
    Descriptor(Descriptor&& other) noexcept : m_fd(other.release()) {}
    Descriptor& operator=(Descriptor&& other) noexcept;
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    int release() {
        const int fd = m_fd;
        m_fd = -1;
        return fd;
    }
    // Closing is part of writing on some file systems (NFS): its failure counts.
    bool close();
    void reset();

private:
    int m_fd = -1;
};

// The user this program acts as, or root.
bool trustedOwner(uid_t owner);

// A folder in which someone other than the user (and root) may add, remove
// or swap names: writable by its group or by all, or owned by another user.
bool othersMayChange(const struct stat& folder);

// Where a path's last name lies: its folder, open, and the name in it. A
// link at the last name is followed under the rule too, so `name` is what
// is (or is to be) there and is no link.
struct WalkedName {
    Descriptor folder;
    std::string name;
    std::string problem;  // why the walk stopped, in a user's words; "" when it did not
};

// Fails (problem set) for a name that is "", "." or "..", a folder on the way
// that is missing or no folder, a link that breaks the rule, or a loop.
bool walkToName(const std::filesystem::path& path, WalkedName& out);

// The folder a path names, opened (for reading where the user may list it,
// else for reference) with every link on the way, the last included, held
// to the rule; invalid with `problem` set when it is not there or refused.
Descriptor openFolderByWalk(const std::filesystem::path& path, std::string& problem);

// A plain file opened to be read, judged before it is opened: a device
// (opening a serial adapter raises DTR) or a FIFO is never opened. The name
// is walked under the rule, examined without following, opened without
// following or waiting, and what was opened must be what was examined.
// Invalid, with `missing` telling a file that is not there from one that is
// refused (`problem`), otherwise.
Descriptor openPlainFileByWalk(const std::filesystem::path& path, std::string& problem, bool& missing);

} // namespace nv
