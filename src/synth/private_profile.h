#pragma once
// Private profile (INI) files with the behaviour Windows gives them: sections
// and keys matched without regard to case, values trimmed, a missing file or
// key giving the caller's default, and writes that create the file, the
// section and the key as needed while leaving every other line as it was.
//
// The text functions below are the rules themselves; the two file functions
// are the platform seam (our own file handling on POSIX, the system's
// profile calls on Windows).

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace nv {

// Values are read through a buffer of this many characters, terminator
// included, so a longer value arrives cut to 259 characters.
inline constexpr std::size_t kProfileBufferSize = 260;

// A profile's text read once into lines, each known as a section header, a
// key line or neither, so that any number of lookups and writes cost no
// further reading of the text. A write leaves the lines exactly as reading
// the written text again would find them: a run of writes gives the text
// that writing each one into the text in turn gives.
class ProfileText {
public:
    explicit ProfileText(std::string_view text);
    // Lines point into the text held here.
    ProfileText(const ProfileText&) = delete;
    ProfileText& operator=(const ProfileText&) = delete;

    // The value of key in section, trimmed and cut to the buffer; nothing when
    // the section or the key is missing. The first of duplicate sections or
    // keys wins.
    std::optional<std::string> find(std::string_view section, std::string_view key) const;

    // Sets key in section to value: an existing key line is replaced, a
    // missing key is added after the section's last line, a missing section is
    // added at the end. New lines use the line ending the text already uses.
    void set(std::string_view section, std::string_view key, std::string_view value);

    // The whole text, with every write made.
    std::string text() const;

private:
    struct Line {
        std::string_view body;  // without its line ending
        std::string_view end;   // "\n", "\r\n", "\r" or empty for a last line without one
        bool header = false;    // a section header, named `name`
        bool keyed = false;     // a key line: `name` = `value`
        bool blank = false;     // nothing but blanks
        std::string_view name;
        std::string_view value;
    };
    static Line classified(std::string_view body, std::string_view end);
    void read(std::string_view text);
    void addLine(std::size_t at, const Line& line);
    // The line after `at`, an empty one ending in LF, becomes the LF of
    // `at`'s CR ending.
    void removeLineBreakAfter(std::size_t at);
    std::optional<std::size_t> findSection(std::string_view section) const;
    // The key's line in the section whose header is at `header`, or else the
    // line after the section's last.
    std::size_t keyOrSectionEnd(std::size_t header, std::string_view key) const;
    std::string_view newLine() const;
    std::string_view stored(std::string line);

    std::string_view m_mark;          // a byte-order mark the text starts with, kept first
    std::string m_text;               // the text read, without the mark
    std::deque<std::string> m_added;  // the lines the writes made (a deque: they never move)
    std::vector<Line> m_lines;
    std::vector<std::size_t> m_headers;  // the header lines, in order
};

// One lookup or one write in a profile's text, as ProfileText makes them.
std::optional<std::string> findProfileValue(std::string_view text, std::string_view section,
                                            std::string_view key);
std::string setProfileValue(std::string_view text, std::string_view section,
                            std::string_view key, std::string_view value);

// What a read gives when the key is missing: the default without its trailing
// blanks, cut to the buffer, as the platform call gives it.
std::string profileDefault(std::string_view defaultText);

// The value of the key, or defaultText when the file, section or key is missing.
std::string readProfileString(const std::string& path, std::string_view section,
                              std::string_view key, std::string_view defaultText);

// Writes one key; false when the file cannot be written.
bool writeProfileString(const std::string& path, std::string_view section, std::string_view key,
                        std::string_view value);

} // namespace nv
