/*
 * Windows versions of two file helpers: a probe for whether a folder lets a new file be made, and
 * a bounded read of a small text file into a string. readTextFile opens the file, checks that it
 * is a disk file within the size bound, then reads at most one byte past the bound, so a file that
 * grew after the size check is still refused. Every failure becomes a CliError with the bad-input
 * exit code and the path in its text.
 */
#include "cli/exit_code.h"
#include "cli/output_files.h"

#include <windows.h>

#include <random>

namespace nv::cli {

namespace fs = std::filesystem;

namespace {

// Closes the handle when the scope ends, so each throw after the open in readTextFile still
// releases it.
struct HandleCloser {
    HANDLE handle;
    ~HandleCloser() { CloseHandle(handle); }
};

} // namespace

bool folderTakesNewFiles(const fs::path& folder) {
    std::random_device random;
    const fs::path probe = folder / (".nv820-probe-" + std::to_string(random()));
    // Made new and gone again when closed: nothing of the user's is touched.
    const HANDLE file = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    // ERROR_FILE_EXISTS means a file of that name is already there, which shows the folder does
    // take new files; any other failure counts as not.
    if (file == INVALID_HANDLE_VALUE) return GetLastError() == ERROR_FILE_EXISTS;
    CloseHandle(file);
    return true;
}

std::string readTextFile(const fs::path& path, std::size_t largest) {
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        const DWORD error = GetLastError();
        throw CliError(ExitCode::BadInput, path.string() + ": " +
                                               (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND
                                                    ? "no such file"
                                                    : "cannot be read"));
    }
    HandleCloser closer{file};
    if (GetFileType(file) != FILE_TYPE_DISK) throw CliError(ExitCode::BadInput, path.string() + ": not a plain file");
    auto tooLarge = [&] {
        return CliError(ExitCode::BadInput, path.string() + ": larger than " + std::to_string(largest / 1024) +
                                                " KB; no sheet of keys is that long. Is it the right file?");
    };
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(file, &size)) throw CliError(ExitCode::BadInput, path.string() + ": cannot be read");
    if (static_cast<unsigned long long>(size.QuadPart) > largest) throw tooLarge();
    std::string text(largest + 1, '\0');
    std::size_t got = 0;
    while (got < text.size()) {
        DWORD n = 0;
        if (!ReadFile(file, text.data() + got, static_cast<DWORD>(text.size() - got), &n, nullptr))
            throw CliError(ExitCode::BadInput, path.string() + ": cannot be read");
        if (n == 0) break;
        got += n;
    }
    if (got > largest) throw tooLarge();
    text.resize(got);
    return text;
}

} // namespace nv::cli
