#include "cli/append_file.h"

#include "cli/exit_code.h"
#include "cli/output_files.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace nv::cli {

namespace {

class PosixAppendFile : public AppendFile {
public:
    explicit PosixAppendFile(int fd) : m_fd(fd) {}
    ~PosixAppendFile() override { ::close(m_fd); }
    PosixAppendFile(const PosixAppendFile&) = delete;
    PosixAppendFile& operator=(const PosixAppendFile&) = delete;

    bool append(const std::string& text) override {
        const char* at = text.data();
        std::size_t left = text.size();
        while (left > 0) {
            const ssize_t n = ::write(m_fd, at, left);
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
    const int fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, 0600);
    if (fd < 0) {
        const int error = errno;
        const std::string why = error == ENXIO ? "a FIFO or device, not a plain file" : std::strerror(error);
        throw CliError(ExitCode::BadInput, path + ": cannot be opened to append to (" + why + ")");
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        throw CliError(ExitCode::BadInput, path + ": not a plain file; give the name of a plain file to append to");
    }
    // Waiting is fine once it is known to be a plain file.
    ::fcntl(fd, F_SETFL, O_WRONLY | O_APPEND);
    return std::make_unique<PosixAppendFile>(fd);
}

} // namespace nv::cli
