#pragma once
// Replacing the whole content of a user's file without losing it: the new
// content goes to a new file beside the old one, which then takes the old
// one's place and permissions, so a full disk or a failed write leaves the
// old file as it was. A link is followed, also one that names no file yet:
// the link stays, and the file it names receives the content. Where the
// folder takes no new file but the file itself may be written, the file is
// written over in place, and its old content is put back should that fail.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace nv {

// The file a path ends at once every link on the way is followed, whether or
// not that file exists; nothing for a loop of links.
std::optional<std::filesystem::path> finalTarget(const std::filesystem::path& path);

// Writes the bytes as the whole content of the file (created or shortened)
// and closes it; false when opening, writing or closing failed.
bool writeWholeFile(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

using FileWriter = std::function<bool(const std::filesystem::path&, std::span<const std::uint8_t>)>;

enum class ReplaceResult {
    Replaced,
    NotOpened,    // not a plain file, not writable, or no file can be made there: nothing changed
    WriteFailed,  // writing, closing or renaming failed; the old file is as it was (in place: put back)
};

// Two steps, so a caller can refuse before it builds the content: the
// constructor checks the target and makes the new file beside it, commit
// fills it and puts it in place. Without a commit nothing changes.
class FileReplacement {
public:
    explicit FileReplacement(const std::filesystem::path& path);
    ~FileReplacement();
    FileReplacement(const FileReplacement&) = delete;
    FileReplacement& operator=(const FileReplacement&) = delete;

    bool opened() const { return m_mode != Mode::Refused; }
    // Whether a file stood there before.
    bool existed() const { return m_existed; }

    ReplaceResult commit(std::span<const std::uint8_t> bytes, const FileWriter& write = writeWholeFile);

private:
    enum class Mode { Refused, Beside, InPlace };

    ReplaceResult commitBeside(std::span<const std::uint8_t> bytes, const FileWriter& write);
    ReplaceResult commitInPlace(std::span<const std::uint8_t> bytes, const FileWriter& write);

    Mode m_mode = Mode::Refused;
    bool m_existed = false;
    std::filesystem::perms m_permissions = std::filesystem::perms::unknown;
    std::filesystem::path m_target;
    std::filesystem::path m_fresh;  // the new file beside the target, while it exists
    std::vector<std::uint8_t> m_oldContent;  // in place only: put back when the write fails
};

// Replaces the file's content in one go; see FileReplacement.
ReplaceResult replaceFileContent(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);

} // namespace nv
