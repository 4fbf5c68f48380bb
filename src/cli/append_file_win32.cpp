/*
 * Windows form of the append record: the UTF-8 path is turned into wide text before opening, and
 * the handle it yields is owned by a Win32AppendFile that closes it on destruction.
 */
#include "cli/append_file.h"

#include "cli/exit_code.h"
#include "cli/output_files.h"
#include "common/file_replacement.h"
#include "common/wide_text_win32.h"

#include <windows.h>

namespace nv::cli {

namespace {

class Win32AppendFile : public AppendFile {
public:
    explicit Win32AppendFile(HANDLE handle) : m_handle(handle) {}
    ~Win32AppendFile() override { CloseHandle(m_handle); }
    // Not copyable, so the handle is closed only once.
    Win32AppendFile(const Win32AppendFile&) = delete;
    Win32AppendFile& operator=(const Win32AppendFile&) = delete;

    // A single WriteFile call must carry the whole text; a short count is reported as failure and
    // is not retried.
    bool append(const std::string& text) override {
        DWORD written = 0;
        return WriteFile(m_handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) != 0 &&
               written == text.size();
    }

private:
    HANDLE m_handle;
};

} // namespace

std::unique_ptr<AppendFile> openAppendFile(const std::string& path) {
    if (path.empty()) throw CliError(ExitCode::BadInput, "an empty file name was given for a record file");
    refuseLinkToNothing(path);
    std::string why;
    const std::optional<FileHandle> handle = openForAppending(std::filesystem::path(wideFromUtf8(path)), kPrivateFileMode, why);
    if (!handle) throw CliError(ExitCode::BadInput, path + ": cannot be opened to append to (" + why + ")");
    return std::make_unique<Win32AppendFile>(*handle);
}

} // namespace nv::cli
