/*
 * Opens a record file for appending and hands its descriptor to a PosixAppendFile, which owns it
 * and closes it when destroyed; append writes the whole text, however many write calls that takes.
 */
#include "cli/append_file.h"

#include "cli/exit_code.h"
#include "cli/output_files.h"
#include "common/file_replacement.h"

#include <cerrno>
#include <unistd.h>

namespace nv::cli {

namespace {

class PosixAppendFile : public AppendFile {
public:
    explicit PosixAppendFile(int fd) : m_fd(fd) {}
    ~PosixAppendFile() override { ::close(m_fd); }
    // Copying is deleted so that the descriptor is closed exactly once.
    PosixAppendFile(const PosixAppendFile&) = delete;
    PosixAppendFile& operator=(const PosixAppendFile&) = delete;

    bool append(const std::string& text) override {
        const char* at = text.data();
        std::size_t left = text.size();
        while (left > 0) {
            const ssize_t n = ::write(m_fd, at, left);
            // An interrupted write is retried; a write that stores nothing counts as failure,
            // because looping on it would never end.
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return false;
            at += n;
            left -= static_cast<std::size_t>(n);
        }
        return true;
    }

private:
    int m_fd;
};

} // namespace

std::unique_ptr<AppendFile> openAppendFile(const std::string& path) {
    if (path.empty()) throw CliError(ExitCode::BadInput, "an empty file name was given for a record file");
    refuseLinkToNothing(path);
    std::string why;
    // Any reason the open fails comes back in why and becomes a bad-input error naming the path.
    const std::optional<FileHandle> fd = openForAppending(path, kPrivateFileMode, why);
    if (!fd) throw CliError(ExitCode::BadInput, path + ": cannot be opened to append to (" + why + ")");
    return std::make_unique<PosixAppendFile>(*fd);
}

} // namespace nv::cli
