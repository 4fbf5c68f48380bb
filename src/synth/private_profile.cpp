#include "synth/private_profile.h"

#include <algorithm>
#include <array>
#include <utility>

namespace nv {

namespace {

// A UTF-8 byte-order mark before the first section is no part of it.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool isBlank(char c) { return static_cast<unsigned char>(c) <= ' '; }

// As `trimmed`, without a copy.
std::string_view trimmedView(std::string_view text) {
    while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
    return text;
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
    m_lines.reserve(static_cast<std::size_t>(std::count(all.begin(), all.end(), '\n') +
                                             std::count(all.begin(), all.end(), '\r')) + 1);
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
    for (std::size_t& header : m_headers) {
        if (header >= at) ++header;
    }
    if (line.header) m_headers.insert(std::upper_bound(m_headers.begin(), m_headers.end(), at), at);
    m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(at), line);
}

ProfileText::ProfileText(std::string_view text) { read(text); }

std::optional<std::size_t> ProfileText::findSection(std::string_view section) const {
    for (const std::size_t i : m_headers) {
        if (sameName(m_lines[i].name, section)) return i;
    }
    return std::nullopt;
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
    for (std::size_t i = *header + 1; i < m_lines.size() && !m_lines[i].header; ++i) {
        if (m_lines[i].keyed && sameName(m_lines[i].name, key)) return cutToBuffer(withoutQuotes(m_lines[i].value));
    }
    return std::nullopt;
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
        std::size_t lastFilled = *header;
        std::optional<std::size_t> existing;
        for (std::size_t i = *header + 1; i < m_lines.size() && !m_lines[i].header; ++i) {
            if (m_lines[i].keyed && sameName(m_lines[i].name, key)) {
                existing = i;
                break;
            }
            if (!m_lines[i].blank) lastFilled = i;
        }
        if (existing) {
            Line& line = m_lines[*existing];
            // The key keeps the spelling the file gives it (so the line stays
            // a key line, never a header).
            line = classified(stored(std::string(line.name) + "=" + std::string(value)),
                              line.end.empty() ? ending : line.end);
            written = *existing;
        } else {
            if (lastFilled + 1 == m_lines.size()) closeLastLine();
            written = lastFilled + 1;
            addLine(written, classified(stored(std::string(key) + "=" + std::string(value)), ending));
        }
    }

    // Where the written text would read differently from the lines kept, it is
    // read again: a line break inside a name or value makes more lines, and a
    // lone CR ending a new line joins the LF of an empty line after it.
    const bool joins = written + 1 < m_lines.size() && m_lines[written].end == "\r" &&
                       m_lines[written + 1].body.empty() && m_lines[written + 1].end == "\n";
    if (joins || breaksLines(section) || breaksLines(key) || breaksLines(value)) read(text());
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
