#include "synth/private_profile.h"

#include <algorithm>
#include <array>
#include <iterator>
#include <utility>

namespace nv {

namespace {

// A UTF-8 byte-order mark before the first section is no part of it.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool isBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

// As `trimmed`, without a copy.
std::string_view trimmedView(std::string_view text) {
    const auto filled = [](char c) { return !isBlank(c); };
    const auto first = std::find_if(text.begin(), text.end(), filled);
    const auto last = std::find_if(text.rbegin(), std::make_reverse_iterator(first), filled).base();
    return {first, last};
}

// Every character to its lower case, A-Z only, as the platform compares
// names. A table rather than tests: every lookup compares names this way.
constexpr std::array<unsigned char, 256> kLowerCase = [] {
    std::array<unsigned char, 256> table{};
    for (std::size_t c = 0; c < table.size(); ++c)
        table[c] = static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
    return table;
}();

bool sameName(std::string_view a, std::string_view b) {
    const auto lower = [](char c) { return kLowerCase[static_cast<unsigned char>(c)]; };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

// A value written in matching quotes arrives without them.
std::string_view withoutQuotes(std::string_view value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

std::string cutToBuffer(std::string_view value) {
    return std::string(value.substr(0, kProfileBufferSize - 1));
}

bool breaksLines(std::string_view text) {
    return std::any_of(text.begin(), text.end(), [](char c) { return c == '\r' || c == '\n'; });
}

} // namespace

ProfileText::Line ProfileText::classified(std::string_view body, std::string_view end) {
    Line line;
    line.body = body;
    line.end = end;
    const std::string_view content = trimmedView(body);
    line.blank = content.empty();
    if (!content.empty() && content.front() == '[') {
        line.header = true;
        const std::size_t close = content.find(']');
        line.name = trimmedView(content.substr(1, close == std::string_view::npos ? std::string_view::npos : close - 1));
        return line;
    }
    const std::size_t equals = body.find('=');
    if (equals != std::string_view::npos) {
        line.keyed = true;
        line.name = trimmedView(body.substr(0, equals));
        line.value = trimmedView(body.substr(equals + 1));
    }
    return line;
}

// Lines end in LF, CR LF or a lone CR, as files written on any platform do.
void ProfileText::read(std::string_view text) {
    m_mark = text.starts_with(kByteOrderMark) ? kByteOrderMark : std::string_view();
    m_text.assign(text.substr(m_mark.size()));
    m_added.clear();
    m_lines.clear();
    m_headers.clear();
    const std::string_view all(m_text);
    // Room for the lines read and no more: most texts are only read, and
    // writes that add lines grow the room as they need it.
    const auto breaks = std::count_if(all.begin(), all.end(), [](char c) { return c == '\n' || c == '\r'; });
    m_lines.reserve(static_cast<std::size_t>(breaks) + 1);
    // The next CR and the next LF are each looked for again only once passed,
    // not character by character.
    std::size_t cr = all.find('\r');
    std::size_t lf = all.find('\n');
    std::size_t at = 0;
    while (at < all.size()) {
        if (cr < at) cr = all.find('\r', at);
        if (lf < at) lf = all.find('\n', at);
        const std::size_t bodyEnd = std::min({cr, lf, all.size()});
        std::size_t next = bodyEnd == all.size() ? bodyEnd : bodyEnd + 1;
        if (bodyEnd == cr && next == lf) ++next;
        m_lines.push_back(classified(all.substr(at, bodyEnd - at), all.substr(bodyEnd, next - bodyEnd)));
        if (m_lines.back().header) m_headers.push_back(m_lines.size() - 1);
        at = next;
    }
}

void ProfileText::addLine(std::size_t at, const Line& line) {
    // The headers are in order: only those from the new line on move down.
    const auto moved = std::lower_bound(m_headers.begin(), m_headers.end(), at);
    std::for_each(moved, m_headers.end(), [](std::size_t& header) { ++header; });
    if (line.header) m_headers.insert(moved, at);
    m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(at), line);
}

void ProfileText::removeLineBreakAfter(std::size_t at) {
    m_lines[at].end = "\r\n";
    m_lines.erase(m_lines.begin() + static_cast<std::ptrdiff_t>(at) + 1);
    const auto moved = std::upper_bound(m_headers.begin(), m_headers.end(), at);
    std::for_each(moved, m_headers.end(), [](std::size_t& header) { --header; });
}

ProfileText::ProfileText(std::string_view text) { read(text); }

// The lookups below search with the standard algorithms: every lookup and
// write passes over many lines, and the fuzz build leaves the library's
// loops untraced, so only the rules' own branches are traced.
std::optional<std::size_t> ProfileText::findSection(std::string_view section) const {
    const auto found = std::find_if(m_headers.begin(), m_headers.end(),
                                    [&](std::size_t i) { return sameName(m_lines[i].name, section); });
    if (found == m_headers.end()) return std::nullopt;
    return *found;
}

std::size_t ProfileText::keyOrSectionEnd(std::size_t header, std::string_view key) const {
    const auto found = std::find_if(m_lines.begin() + static_cast<std::ptrdiff_t>(header) + 1, m_lines.end(),
                                    [&](const Line& line) { return line.header || (line.keyed && sameName(line.name, key)); });
    return static_cast<std::size_t>(found - m_lines.begin());
}

// New lines end the way the file's first line does.
std::string_view ProfileText::newLine() const {
    for (const Line& line : m_lines) {
        if (!line.end.empty()) return line.end;
    }
    return "\n";
}

std::string_view ProfileText::stored(std::string line) { return m_added.emplace_back(std::move(line)); }

std::optional<std::string> ProfileText::find(std::string_view section, std::string_view key) const {
    const auto header = findSection(section);
    if (!header) return std::nullopt;
    const std::size_t at = keyOrSectionEnd(*header, key);
    if (at == m_lines.size() || m_lines[at].header) return std::nullopt;
    return cutToBuffer(withoutQuotes(m_lines[at].value));
}

void ProfileText::set(std::string_view section, std::string_view key, std::string_view value) {
    const std::string_view ending = newLine();
    // A last line without an ending gets one before anything follows it.
    const auto closeLastLine = [&] {
        if (!m_lines.empty() && m_lines.back().end.empty()) m_lines.back().end = ending;
    };

    std::size_t written = 0;  // the line the key went into
    const auto header = findSection(section);
    if (!header) {
        closeLastLine();
        addLine(m_lines.size(), classified(stored("[" + std::string(section) + "]"), ending));
        addLine(m_lines.size(), classified(stored(std::string(key) + "=" + std::string(value)), ending));
        written = m_lines.size() - 1;
    } else {
        const std::size_t at = keyOrSectionEnd(*header, key);
        if (at < m_lines.size() && !m_lines[at].header) {
            Line& line = m_lines[at];
            // The key keeps the spelling the file gives it (so the line stays
            // a key line, never a header).
            line = classified(stored(std::string(line.name) + "=" + std::string(value)),
                              line.end.empty() ? ending : line.end);
            written = at;
        } else {
            // The new key goes after the section's last line that is not
            // blank; the header never is, so the search ends there at the latest.
            const auto lineAt = [&](std::size_t i) { return m_lines.begin() + static_cast<std::ptrdiff_t>(i); };
            const auto filled = std::find_if(std::make_reverse_iterator(lineAt(at)), std::make_reverse_iterator(lineAt(*header)),
                                             [](const Line& l) { return !l.blank; });
            const auto lastFilled = static_cast<std::size_t>(filled.base() - m_lines.begin()) - 1;
            if (lastFilled + 1 == m_lines.size()) closeLastLine();
            written = lastFilled + 1;
            addLine(written, classified(stored(std::string(key) + "=" + std::string(value)), ending));
        }
    }

    // Where the written text would read differently from the lines kept, the
    // lines are made to match it. A lone CR ending a new line joins the LF of
    // an empty line after it into one CR LF ending; a line break inside a
    // name or value makes more lines, and the text is read again.
    const bool joins = written + 1 < m_lines.size() && m_lines[written].end == "\r" &&
                       m_lines[written + 1].body.empty() && m_lines[written + 1].end == "\n";
    if (joins) removeLineBreakAfter(written);
    if (breaksLines(section) || breaksLines(key) || breaksLines(value)) read(text());
}

std::string ProfileText::text() const {
    std::size_t size = m_mark.size();
    for (const Line& line : m_lines) size += line.body.size() + line.end.size();
    std::string result;
    result.reserve(size);
    result += m_mark;
    for (const Line& line : m_lines) {
        result += line.body;
        result += line.end;
    }
    return result;
}

std::string profileDefault(std::string_view defaultText) {
    std::string fallback(defaultText);
    while (!fallback.empty() && fallback.back() == ' ') fallback.pop_back();
    if (fallback.size() > kProfileBufferSize - 1) fallback.resize(kProfileBufferSize - 1);
    return fallback;
}

std::optional<std::string> findProfileValue(std::string_view text, std::string_view section,
                                            std::string_view key) {
    return ProfileText(text).find(section, key);
}

std::string setProfileValue(std::string_view text, std::string_view section,
                            std::string_view key, std::string_view value) {
    ProfileText profile(text);
    profile.set(section, key, value);
    return profile.text();
}

} // namespace nv
