/*
 * Replaces a file's whole content on Windows in one of two ways. It can write a new file under an
 * unpredictable name in the same folder and then swap it into the target's name. Or, when the
 * folder refuses new files and the caller allows it, it writes over the existing file after
 * keeping a copy of its old bytes. prepare, run by the constructor, examines the target and picks
 * the mode; commit runs the matching routine at most once, and the destructor deletes any new file
 * left behind.
 */
#include "common/file_replacement.h"

#include "common/wide_text_win32.h"

#include <optional>
#include <vector>

namespace nv {

namespace fs = std::filesystem;

namespace {

// Move-only owner of one Windows handle; INVALID_HANDLE_VALUE means it holds nothing.
class Handle {
public:
    Handle() = default;
    explicit Handle(HANDLE h) : m_handle(h) {}
    ~Handle() { reset(); }
    Handle(const Handle&) = delete;
    // The source is left empty so only one holder closes the handle; self-assignment is skipped
    // because reset would close the handle first.
    Handle& operator=(Handle&& other) noexcept {
        if (this != &other) {
            reset();
            m_handle = other.m_handle;
            other.m_handle = INVALID_HANDLE_VALUE;
        }
        return *this;
    }
    HANDLE get() const { return m_handle; }
    bool valid() const { return m_handle != INVALID_HANDLE_VALUE; }
    // The holder is emptied before CloseHandle, so a handle is never closed twice even when
    // closing fails; an empty holder counts as success.
    bool close() {
        const HANDLE h = m_handle;
        m_handle = INVALID_HANDLE_VALUE;
        return h == INVALID_HANDLE_VALUE || CloseHandle(h) != 0;
    }
    void reset() { close(); }

private:
    HANDLE m_handle = INVALID_HANDLE_VALUE;
};

// Turns a Windows error code into the system's wording, dropping trailing newlines, carriage
// returns and periods; with no system text it falls back to "error " and the number.
std::string systemText(DWORD error) {
    wchar_t* text = nullptr;
    const DWORD length =
        FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                       nullptr, error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::string message = length > 0 ? utf8FromWide(std::wstring_view(text, length)) : "error " + std::to_string(error);
    LocalFree(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' || message.back() == '.'))
        message.pop_back();
    return message;
}

// Reads from the current position to end of file in 64 KiB pieces; end is a successful read of
// zero bytes, and any failed read gives nullopt rather than a partial copy.
std::optional<std::vector<std::uint8_t>> contentOf(HANDLE file) {
    std::vector<std::uint8_t> content;
    std::uint8_t piece[65536];
    for (;;) {
        DWORD got = 0;
        if (!ReadFile(file, piece, sizeof piece, &got, nullptr)) return std::nullopt;
        if (got == 0) return content;
        content.insert(content.end(), piece, piece + got);
    }
}

bool rewind(HANDLE file) {
    LARGE_INTEGER start{};
    return SetFilePointerEx(file, start, nullptr, FILE_BEGIN) != 0;
}

} // namespace

bool writeAllTo(FileHandle file, std::span<const std::uint8_t> bytes) {
    while (!bytes.empty()) {
        const DWORD piece = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1u << 30));
        DWORD put = 0;
        if (!WriteFile(static_cast<HANDLE>(file), bytes.data(), piece, &put, nullptr) || put == 0) return false;
        bytes = bytes.subspan(put);
    }
    return true;
}

// What one replacement carries from constructor to commit to destructor; Refused also marks one
// already committed.
struct FileReplacement::State {
    enum class Mode { Refused, Beside, InPlace };

    Mode mode = Mode::Refused;
    bool existed = false;
    std::string problem;
    std::wstring target;
    std::wstring freshPath;  // beside: until it takes the target's place or is removed
    Handle fresh;
    Handle inPlace;          // in place: the file itself
    std::vector<std::uint8_t> oldContent;

    void refuse(std::string why) {
        problem = std::move(why);
        mode = Mode::Refused;
    }
    // The new file was created with no sharing, so its handle is closed before DeleteFileW;
    // clearing the path makes a later call do nothing.
    void removeFresh() {
        fresh.reset();
        if (!freshPath.empty()) DeleteFileW(freshPath.c_str());
        freshPath.clear();
    }
    ReplaceResult commitBeside(std::span<const std::uint8_t> bytes, const FileWriter& write);
    ReplaceResult commitInPlace(std::span<const std::uint8_t> bytes, const FileWriter& write);
};

namespace {

// Sets the mode. Beside when a new file can be made next to the target. InPlace only when the
// target exists, the folder denies new files and inPlace allows it. Otherwise Refused, with
// problem set. A missing target is accepted and leaves existed false.
void prepare(FileReplacement::State& s, const fs::path& path, InPlace inPlace) {
    s.target = path.wstring();
    const fs::path leaf = path.filename();
    if (leaf.empty() || leaf == "." || leaf == "..") return s.refuse(path.string() + " is a folder, not a file");
    const DWORD attributes = GetFileAttributesW(s.target.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = GetLastError();
        if (error != ERROR_FILE_NOT_FOUND)
            return s.refuse(path.string() + " cannot be examined (" + systemText(error) + ")");
    } else {
        s.existed = true;
        if (attributes & FILE_ATTRIBUTE_DIRECTORY) return s.refuse(path.string() + " is a folder, not a file");
        // Whose link it is cannot be told the way a POSIX folder tells it, so
        // no link is followed here: the file it names is saved to by name.
        if (attributes & FILE_ATTRIBUTE_REPARSE_POINT)
            return s.refuse(path.string() + " is a link; save to the file it names");
        if (attributes & FILE_ATTRIBUTE_READONLY) return s.refuse(path.string() + " is read-only; it is kept as it is");
        // Opening for reading and writing proves the file may be written and lets GetFileType
        // reject devices and pipes; this handle closes at the end of the branch.
        Handle check(CreateFileW(s.target.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                 OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
        if (!check.valid()) return s.refuse(path.string() + " may not be written (" + systemText(GetLastError()) + ")");
        if (GetFileType(check.get()) != FILE_TYPE_DISK) return s.refuse(path.string() + " is not a plain file");
    }

    const fs::path folder = path.has_parent_path() ? path.parent_path() : fs::path(".");
    // Only a name clash retries; any other error ends the loop with that error still in
    // GetLastError.
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::wstring candidate = (folder / wideFromUtf8(unpredictableNameBeside(utf8FromWide(leaf.wstring())))).wstring();
        // CREATE_NEW: never an existing name, and never through a link planted there.
        Handle made(CreateFileW(candidate.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
        if (made.valid()) {
            s.fresh = std::move(made);
            s.freshPath = candidate;
            s.mode = FileReplacement::State::Mode::Beside;
            return;
        }
        if (GetLastError() != ERROR_FILE_EXISTS) break;
    }
    const DWORD createError = GetLastError();
    if (s.existed && createError == ERROR_ACCESS_DENIED && inPlace == InPlace::Refused)
        return s.refuse("cannot replace " + path.string() +
                        " safely: its folder is read-only; copy it to a folder you may write to");
    // The folder takes no new file, but the file itself may be written.
    if (s.existed && createError == ERROR_ACCESS_DENIED) {
        s.inPlace = Handle(CreateFileW(s.target.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                       OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
        if (s.inPlace.valid()) {
            if (std::optional<std::vector<std::uint8_t>> content = contentOf(s.inPlace.get())) {
                s.oldContent = std::move(*content);
                s.mode = FileReplacement::State::Mode::InPlace;
                return;
            }
        }
    }
    s.refuse("no file can be made in the folder of " + path.string() + " (" + systemText(createError) + ")");
}

} // namespace

// A new file gets the folder's rights, as every file made on Windows does.
FileReplacement::FileReplacement(const fs::path& path, unsigned /*newFileMode*/, InPlace inPlace)
    : m_state(std::make_unique<State>()) {
    prepare(*m_state, path, inPlace);
}

// Deletes a new file that never took the target's name, as when commit was not called; after a
// successful commit freshPath is empty and nothing is deleted.
FileReplacement::~FileReplacement() { m_state->removeFresh(); }

bool FileReplacement::opened() const { return m_state->mode != State::Mode::Refused; }
bool FileReplacement::existed() const { return m_state->existed; }
const std::string& FileReplacement::problem() const { return m_state->problem; }

ReplaceResult FileReplacement::commit(std::span<const std::uint8_t> bytes, const FileWriter& write) {
    State& s = *m_state;
    const State::Mode mode = s.mode;
    // Clearing the mode first makes any second commit return NotOpened and opened() false,
    // whatever the first returned.
    s.mode = State::Mode::Refused;  // one commit only
    switch (mode) {
        case State::Mode::Beside: return s.commitBeside(bytes, write);
        case State::Mode::InPlace: return s.commitInPlace(bytes, write);
        case State::Mode::Refused: break;
    }
    return ReplaceResult::NotOpened;
}

ReplaceResult FileReplacement::State::commitBeside(std::span<const std::uint8_t> bytes, const FileWriter& write) {
    // The error text is taken before removeFresh, whose calls would overwrite GetLastError.
    auto fail = [this](const std::string& what) {
        problem = what + " (" + systemText(GetLastError()) + ")";
        removeFresh();
        return ReplaceResult::WriteFailed;
    };
    if (!write(fresh.get(), bytes)) return fail("writing failed");
    // On the disk before it takes the old file's place.
    if (!FlushFileBuffers(fresh.get())) return fail("writing to the disk failed");
    if (!fresh.close()) return fail("writing failed");
    if (existed) {
        // ReplaceFileW keeps the old file's attributes, rights and owner; a
        // file system without it gets a plain rename written through.
        if (!ReplaceFileW(target.c_str(), freshPath.c_str(), nullptr,
                          REPLACEFILE_IGNORE_MERGE_ERRORS | REPLACEFILE_IGNORE_ACL_ERRORS, nullptr, nullptr) &&
            !MoveFileExW(freshPath.c_str(), target.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
            return fail("the file could not be replaced");
    } else if (!MoveFileExW(freshPath.c_str(), target.c_str(), MOVEFILE_WRITE_THROUGH)) {
        // Without MOVEFILE_REPLACE_EXISTING a name that appeared meanwhile stays.
        return fail("the file could not be created; a file of that name may have appeared meanwhile");
    }
    freshPath.clear();
    return ReplaceResult::Replaced;
}

// On failure it tries once to write the saved old bytes back, ignoring that attempt's result, and
// still reports WriteFailed.
ReplaceResult FileReplacement::State::commitInPlace(std::span<const std::uint8_t> bytes, const FileWriter& write) {
    const HANDLE file = inPlace.get();
    // Written over, then cut to length: never empty or shorter than both.
    auto writeOver = [file](std::span<const std::uint8_t> content, const FileWriter& writer) {
        // SetEndOfFile cuts at the pointer, just after the written bytes: an old 10-byte file
        // given 4 new bytes keeps its old tail until the cut makes it 4 bytes.
        return rewind(file) && writer(file, content) && FlushFileBuffers(file) && SetEndOfFile(file) &&
               FlushFileBuffers(file);
    };
    if (writeOver(bytes, write)) return ReplaceResult::Replaced;
    problem = "writing failed (" + systemText(GetLastError()) + ")";
    writeOver(oldContent, writeAllTo);
    return ReplaceResult::WriteFailed;
}

// Opens or creates the file so each write lands at its end; the mode argument is ignored. Anything
// but a disk file, such as a console or pipe, is closed and refused.
std::optional<FileHandle> openForAppending(const fs::path& path, unsigned, std::string& problem) {
    const HANDLE handle = CreateFileW(path.wstring().c_str(), FILE_APPEND_DATA, FILE_SHARE_READ, nullptr, OPEN_ALWAYS,
                                      FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        problem = "Windows error " + std::to_string(GetLastError());
        return std::nullopt;
    }
    if (GetFileType(handle) != FILE_TYPE_DISK) {
        CloseHandle(handle);
        problem = "not a plain file";
        return std::nullopt;
    }
    return handle;
}

} // namespace nv
