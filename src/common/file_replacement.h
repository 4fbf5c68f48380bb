#pragma once
// The one way every program here replaces or creates a user's file, so that
// neither a power cut nor another user can cost the user a file:
// - the target's folder is opened once and everything after works relative
//   to it, so a folder swapped meanwhile changes nothing;
// - every component of the path is walked under the link rule of
//   path_walk.h: a link is followed (at the target the link stays and the
//   file it names receives the content), but never one that someone other
//   than the user or root owns in a folder others may change;
// - another user's file in a folder others may change is left alone: it may
//   have been put there to catch what is written;
// - the content goes to a new file beside the target with an unpredictable
//   name, created exclusively and never through a link, written through its
//   descriptor, given the old file's permission bits (never setuid/setgid)
//   and owner, synced, renamed over the target, and the folder synced: an
//   interruption at any point leaves the old file or the new one, whole;
// - a file that did not exist is only created, never put over a name or a
//   link that appeared meanwhile;
// - a file of another owner that cannot be kept with its owner is refused.
// Where the folder takes no new file but the file itself may be written, the
// file is refused, unless the caller allows writing in place (a settings file
// whose folder the user may not change): the new content is then written
// over the old from the start and the file cut to length only after, so that
// an interruption never leaves it empty or shorter than both; the old
// content is put back should writing fail. On Windows the same steps run through ReplaceFileW and MoveFileExW
// with MOVEFILE_WRITE_THROUGH after FlushFileBuffers.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace nv {

// What a writer writes through: a descriptor here, a HANDLE on Windows.
#ifdef _WIN32
using FileHandle = void*;
#else
using FileHandle = int;
#endif

// Writes every byte at the file's current position; false on any failure.
bool writeAllTo(FileHandle file, std::span<const std::uint8_t> bytes);

using FileWriter = std::function<bool(FileHandle, std::span<const std::uint8_t>)>;

enum class ReplaceResult {
    Replaced,
    NotOpened,    // not a plain file, not writable, someone else's link or file, no folder: nothing changed
    WriteFailed,  // writing, syncing or renaming failed; the old file is as it was (in place: put back)
};

// The permission bits a new file gets (less the umask); a replaced file keeps its own.
inline constexpr unsigned kOrdinaryFileMode = 0666;
inline constexpr unsigned kPrivateFileMode = 0600;

enum class InPlace { Refused, Allowed };

// Two steps, so a caller can refuse before it builds the content: the
// constructor checks the target and makes the new file beside it, commit
// fills it and puts it in place. Without a commit nothing changes.
class FileReplacement {
public:
    explicit FileReplacement(const std::filesystem::path& path, unsigned newFileMode = kOrdinaryFileMode,
                             InPlace inPlace = InPlace::Refused);
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    bool opened() const;
    // Whether a file stood there before.
    bool existed() const;
    // Why the target was refused or the commit failed, in a user's words.
    const std::string& problem() const;

    ReplaceResult commit(std::span<const std::uint8_t> bytes, const FileWriter& write = writeAllTo);

    struct State;  // each platform's own

private:
    std::unique_ptr<State> m_state;
};

// A record that only grows (a log, a trace) is appended to, never replaced,
// but its name is resolved as a replacement's is: links followed, never one of
// another user in a folder others may change, and a last link that appears
// meanwhile is not followed; another user's file in such a folder is refused. Made with newFileMode when missing; the open
// never waits (a FIFO without a reader). Nothing, with why in problem, for
// anything but a plain file that may be written.
std::optional<FileHandle> openForAppending(const std::filesystem::path& path, unsigned newFileMode,
                                           std::string& problem);

// Replaces the file's content in one go; see FileReplacement.
ReplaceResult replaceFileContent(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                                 unsigned newFileMode = kOrdinaryFileMode, InPlace inPlace = InPlace::Refused);

// The same as a yes or no: the file now holds exactly these bytes.
bool writeWholeFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

// A name for a file beside `name` that nobody can guess before it exists.
std::string unpredictableNameBeside(const std::string& name);

} // namespace nv
