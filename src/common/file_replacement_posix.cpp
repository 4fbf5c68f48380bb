#include "common/file_replacement.h"

#include "common/path_walk.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <optional>
#include <vector>

namespace nv {

namespace fs = std::filesystem;

namespace {

std::string systemText(int error) { return std::strerror(error); }

std::optional<std::vector<std::uint8_t>> contentOf(int fd) {
    std::vector<std::uint8_t> content;
    std::uint8_t piece[65536];
    for (off_t at = 0;;) {
        const ssize_t got = ::pread(fd, piece, sizeof piece, at);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return std::nullopt;
        if (got == 0) return content;
        content.insert(content.end(), piece, piece + got);
        at += got;
    }
}

// Written over from the start and cut to length only once all of it is
// there, so that the file is never shorter than the old content or the new
// while it changes.
bool writeOver(int fd, std::span<const std::uint8_t> bytes, const FileWriter& write) {
    if (::lseek(fd, 0, SEEK_SET) != 0 || !write(fd, bytes)) return false;
    const off_t end = ::lseek(fd, 0, SEEK_CUR);
    return end >= 0 && ::fsync(fd) == 0 && ::ftruncate(fd, end) == 0 && ::fsync(fd) == 0;
}

} // namespace

bool writeAllTo(FileHandle file, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t put = ::write(file, bytes.data(), bytes.size());
        if (put < 0 && errno == EINTR) continue;
        if (put <= 0) return false;
        bytes = bytes.subspan(static_cast<std::size_t>(put));
    }
    return true;
}

struct FileReplacement::State {
    enum class Mode { Refused, Beside, InPlace };

    Mode mode = Mode::Refused;
    bool existed = false;
    std::string problem;
    Descriptor folder;
    std::string name;        // the target's name within the folder
    struct stat old {};      // the file being replaced, when one existed
    Descriptor target;       // in place: the file itself
    std::vector<std::uint8_t> oldContent;  // in place: put back when the write fails
    Descriptor fresh;        // beside: the new file, while it is being written
    std::string freshName;   // beside: its name, until it is renamed or removed
    struct stat freshStat {};

    bool refuse(std::string why) {
        problem = std::move(why);
        mode = Mode::Refused;
        return false;
    }
    bool resolve(const fs::path& path);
    bool keepsForeignFile(const fs::path& path);
    bool examineTarget(const fs::path& path);
    bool createFresh(unsigned newFileMode);
    ReplaceResult commitBeside(std::span<const std::uint8_t> bytes, const FileWriter& write);
    ReplaceResult commitInPlace(std::span<const std::uint8_t> bytes, const FileWriter& write);
    void removeFresh();
};

// Every component of the path, links included, is walked under the link
// rule (path_walk.h); the walk ends with the folder open.
bool FileReplacement::State::resolve(const fs::path& path) {
    WalkedName walked;
    if (!walkToName(path, walked)) return refuse(walked.problem);
    folder = std::move(walked.folder);
    name = std::move(walked.name);
    return true;
}

// What the kernel's protected_regular does for files it opens with O_CREAT,
// done here for every write: another user's file in a folder others may
// change may have been put there to catch what is written, so it is left
// alone.
bool FileReplacement::State::keepsForeignFile(const fs::path& path) {
    struct stat folderStat {};
    if (::fstat(folder.get(), &folderStat) != 0 || !othersMayChange(folderStat) || trustedOwner(old.st_uid)) return false;
    refuse(path.string() + " belongs to another user in a folder others may write to; it is kept as it is");
    return true;
}

bool FileReplacement::State::examineTarget(const fs::path& path) {
    if (::fstatat(folder.get(), name.c_str(), &old, AT_SYMLINK_NOFOLLOW) != 0) return errno == ENOENT;
    existed = true;
    // A folder, pipe or device is no file to replace.
    if (!S_ISREG(old.st_mode)) return refuse(path.string() + " is not a plain file");
    if (keepsForeignFile(path)) return false;
    // One the user may not write is left as it is, although the folder might
    // let it be replaced. Opening a plain file for writing changes nothing.
    int fd = ::openat(folder.get(), name.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0 && errno == EACCES) fd = ::openat(folder.get(), name.c_str(), O_WRONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return refuse(path.string() + " may not be written (" + systemText(errno) + ")");
    target = Descriptor(fd);
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || opened.st_dev != old.st_dev || opened.st_ino != old.st_ino)
        return refuse(path.string() + " changed while it was being opened");
    return true;
}

// Files beside a name left by a writer that was killed before it could
// remove them: the user's own, of the form the writer makes for that name,
// and untouched for long enough that no writer still at work holds them.
static void removeStaleFilesBeside(int folder, const std::string& name) {
    constexpr time_t kStaleSeconds = 10 * 60;
    const std::string model = unpredictableNameBeside(name);
    const std::string start = model.substr(0, model.size() - 17);  // without the 12 letters and ".part"
    const int listed = ::dup(folder);
    if (listed < 0) return;
    DIR* entries = ::fdopendir(listed);
    if (entries == nullptr) {
        ::close(listed);
        return;
    }
    const time_t now = ::time(nullptr);
    while (const dirent* entry = ::readdir(entries)) {
        const std::string found = entry->d_name;
        if (found.size() != model.size() || found.compare(0, start.size(), start) != 0 || !found.ends_with(".part"))
            continue;
        struct stat s {};
        if (::fstatat(folder, found.c_str(), &s, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(s.st_mode) &&
            s.st_uid == ::geteuid() && now - s.st_mtime > kStaleSeconds)
            ::unlinkat(folder, found.c_str(), 0);
    }
    ::closedir(entries);
}

bool FileReplacement::State::createFresh(unsigned newFileMode) {
    removeStaleFilesBeside(folder.get(), name);
    // Until it takes the old file's place the new file is the user's alone.
    const mode_t creationMode = existed ? S_IRUSR | S_IWUSR : static_cast<mode_t>(newFileMode & 0777);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string candidate = unpredictableNameBeside(name);
        const int fd = ::openat(folder.get(), candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, creationMode);
        if (fd < 0 && errno == EEXIST) continue;
        if (fd < 0) return false;
        fresh = Descriptor(fd);
        freshName = candidate;
        ::fstat(fd, &freshStat);
        return true;
    }
    return false;
}

void FileReplacement::State::removeFresh() {
    fresh.reset();
    if (freshName.empty()) return;
    // Only the file made here: in a folder others write to, the name might
    // have been given to another file since.
    struct stat now {};
    if (::fstatat(folder.get(), freshName.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0 && now.st_dev == freshStat.st_dev &&
        now.st_ino == freshStat.st_ino)
        ::unlinkat(folder.get(), freshName.c_str(), 0);
    freshName.clear();
}

FileReplacement::FileReplacement(const fs::path& path, unsigned newFileMode, InPlace inPlace)
    : m_state(std::make_unique<State>()) {
    State& s = *m_state;
    if (!s.resolve(path) || !s.examineTarget(path)) return;
    if (s.createFresh(newFileMode)) {
        // The new file takes the old one's owner, or the old one stays.
        if (s.existed && (s.old.st_uid != s.freshStat.st_uid || s.old.st_gid != s.freshStat.st_gid) &&
            ::fchown(s.fresh.get(), s.old.st_uid, s.old.st_gid) != 0) {
            s.removeFresh();
            s.refuse(path.string() + " belongs to another user; it is kept as it is");
            return;
        }
        s.mode = State::Mode::Beside;
        return;
    }
    const int createError = errno;
    const bool folderRefuses = createError == EACCES || createError == EPERM || createError == EROFS;
    if (s.existed && folderRefuses && inPlace == InPlace::Refused) {
        s.refuse("cannot replace " + path.string() +
                 " safely: its folder is read-only; copy it to a folder you may write to");
        return;
    }
    // The folder takes no new file, but the file itself may be written.
    if (s.existed && folderRefuses && s.target.valid()) {
        if (std::optional<std::vector<std::uint8_t>> content = contentOf(s.target.get())) {
            s.oldContent = std::move(*content);
            s.mode = State::Mode::InPlace;
            return;
        }
    }
    s.refuse("no file can be made in the folder of " + path.string() + " (" + systemText(createError) + ")");
}

FileReplacement::~FileReplacement() { m_state->removeFresh(); }

bool FileReplacement::opened() const { return m_state->mode != State::Mode::Refused; }
bool FileReplacement::existed() const { return m_state->existed; }
const std::string& FileReplacement::problem() const { return m_state->problem; }

ReplaceResult FileReplacement::commit(std::span<const std::uint8_t> bytes, const FileWriter& write) {
    State& s = *m_state;
    const State::Mode mode = s.mode;
    s.mode = State::Mode::Refused;  // one commit only
    switch (mode) {
        case State::Mode::Beside: return s.commitBeside(bytes, write);
        case State::Mode::InPlace: return s.commitInPlace(bytes, write);
        case State::Mode::Refused: break;
    }
    return ReplaceResult::NotOpened;
}

ReplaceResult FileReplacement::State::commitBeside(std::span<const std::uint8_t> bytes, const FileWriter& write) {
    auto fail = [this](const std::string& what) {
        problem = what + " (" + systemText(errno) + ")";
        removeFresh();
        return ReplaceResult::WriteFailed;
    };
    errno = 0;
    if (!write(fresh.get(), bytes)) return fail("writing failed");
    // Only the permission bits: a setuid or setgid bit on the old file would
    // make the new content a program others run with the owner's rights.
    if (existed && ::fchmod(fresh.get(), old.st_mode & 0777) != 0) return fail("the permissions could not be kept");
    // On the disk before its name is: a power cut after the rename finds the content there.
    if (::fsync(fresh.get()) != 0) return fail("writing to the disk failed");
    if (!fresh.close()) return fail("writing failed");
    if (existed) {
        if (::renameat(folder.get(), freshName.c_str(), folder.get(), name.c_str()) != 0)
            return fail("the file could not be replaced");
    } else if (::renameat2(folder.get(), freshName.c_str(), folder.get(), name.c_str(), RENAME_NOREPLACE) != 0) {
        // A file system without that flag: a hard link is as exclusive.
        if (errno != EINVAL && errno != ENOSYS) return fail("a file of that name appeared meanwhile; it is kept");
        if (::linkat(folder.get(), freshName.c_str(), folder.get(), name.c_str(), 0) != 0)
            return fail("the file could not be created");
        ::unlinkat(folder.get(), freshName.c_str(), 0);
    }
    freshName.clear();
    // The rename itself lasts only once the folder is on the disk; a folder
    // opened for reference only, or a file system without folder sync, is
    // synced by the system in its own time.
    if (::fsync(folder.get()) != 0 && errno != EBADF && errno != EINVAL) {
        problem = "the folder could not be written to the disk (" + systemText(errno) + ")";
        return ReplaceResult::WriteFailed;
    }
    return ReplaceResult::Replaced;
}

ReplaceResult FileReplacement::State::commitInPlace(std::span<const std::uint8_t> bytes, const FileWriter& write) {
    const int fd = target.get();
    if (writeOver(fd, bytes, write)) return ReplaceResult::Replaced;
    problem = "writing failed (" + systemText(errno) + ")";
    // The old content fits where it was: the file was never cut below it.
    writeOver(fd, oldContent, writeAllTo);
    return ReplaceResult::WriteFailed;
}

std::optional<FileHandle> openForAppending(const fs::path& path, unsigned newFileMode, std::string& problem) {
    FileReplacement::State state;
    if (!state.resolve(path)) {
        problem = state.problem;
        return std::nullopt;
    }
    const int fd = ::openat(state.folder.get(), state.name.c_str(),
                            O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC,
                            static_cast<mode_t>(newFileMode));
    if (fd < 0) {
        const int error = errno;
        problem = error == ENXIO ? "a FIFO or device, not a plain file"
                  : error == ELOOP ? "a link appeared at its name; it is not followed"
                                   : systemText(error);
        return std::nullopt;
    }
    struct stat opened {};
    if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
        ::close(fd);
        problem = "not a plain file";
        return std::nullopt;
    }
    state.old = opened;
    if (state.keepsForeignFile(path)) {
        ::close(fd);
        problem = state.problem;
        return std::nullopt;
    }
    // Waiting is fine once it is known to be a plain file.
    ::fcntl(fd, F_SETFL, O_WRONLY | O_APPEND);
    return fd;
}

} // namespace nv
