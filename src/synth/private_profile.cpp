#include "synth/private_profile.h"

#include "common/str_to_int.h"

#include <algorithm>
#include <vector>

namespace nv {

namespace {

struct Line {
    std::string_view body;  // without its line ending
    std::string_view end;   // "\n", "\r\n", "\r" or empty for a last line without one
};

// A UTF-8 byte-order mark before the first section is no part of it.
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

std::string_view withoutByteOrderMark(std::string_view text) {
    if (text.starts_with(kByteOrderMark)) text.remove_prefix(kByteOrderMark.size());
    return text;
}

// Lines end in LF, CR LF or a lone CR, as files written on any platform do.
std::vector<Line> splitLines(std::string_view text) {
    std::vector<Line> lines;
    std::size_t at = 0;
    while (at < text.size()) {
        const std::size_t bodyEnd = text.find_first_of("\r\n", at);
        if (bodyEnd == std::string_view::npos) {
            lines.push_back({text.substr(at), {}});
            break;
        }
        std::size_t next = bodyEnd + 1;
        if (text[bodyEnd] == '\r' && next < text.size() && text[next] == '\n') ++next;
        lines.push_back({text.substr(at, bodyEnd - at), text.substr(bodyEnd, next - bodyEnd)});
        at = next;
    }
    return lines;
}

bool sameName(std::string_view a, std::string_view b) {
    const auto lower = [](char c) {
        return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    };
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
}

// The name of a section header line, or nothing for any other line.
std::optional<std::string> sectionName(std::string_view body) {
    const std::string line = trimmed(body);
    if (line.empty() || line.front() != '[') return std::nullopt;
    const std::size_t close = line.find(']');
    return trimmed(std::string_view(line).substr(1, close == std::string::npos ? std::string::npos : close - 1));
}

struct KeyLine {
    std::string key;
    std::string value;
};

std::optional<KeyLine> keyLine(std::string_view body) {
    const std::size_t equals = body.find('=');
    if (equals == std::string_view::npos) return std::nullopt;
    return KeyLine{trimmed(body.substr(0, equals)), trimmed(body.substr(equals + 1))};
}

// A value written in matching quotes arrives without them.
std::string withoutQuotes(std::string value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

std::string cutToBuffer(std::string value) {
    if (value.size() > kProfileBufferSize - 1) value.resize(kProfileBufferSize - 1);
    return value;
}

std::optional<std::size_t> findSection(const std::vector<Line>& lines, std::string_view section) {
    for (std::size_t i = 0; i < lines.size(); ++i) {
        const auto name = sectionName(lines[i].body);
        if (name && sameName(*name, section)) return i;
    }
    return std::nullopt;
}

} // namespace

std::optional<std::string> findProfileValue(std::string_view text, std::string_view section,
                                            std::string_view key) {
    const std::vector<Line> lines = splitLines(withoutByteOrderMark(text));
    const auto header = findSection(lines, section);
    if (!header) return std::nullopt;
    for (std::size_t i = *header + 1; i < lines.size() && !sectionName(lines[i].body); ++i) {
        const auto entry = keyLine(lines[i].body);
        if (entry && sameName(entry->key, key)) return cutToBuffer(withoutQuotes(entry->value));
    }
    return std::nullopt;
}

std::string setProfileValue(std::string_view text, std::string_view section,
                            std::string_view key, std::string_view value) {
    const std::string_view mark = text.starts_with(kByteOrderMark) ? kByteOrderMark : std::string_view();
    text.remove_prefix(mark.size());
    const std::vector<Line> lines = splitLines(text);
    // New lines end the way the file's first line does.
    std::string_view newLine = "\n";
    for (const Line& line : lines) {
        if (!line.end.empty()) {
            newLine = line.end;
            break;
        }
    }

    std::vector<std::string> out;
    for (const Line& line : lines) out.push_back(std::string(line.body) + std::string(line.end));
    // A last line without an ending gets one before anything follows it.
    const auto closeLastLine = [&] {
        if (!lines.empty() && lines.back().end.empty()) out.back() += newLine;
    };

    const auto header = findSection(lines, section);
    if (!header) {
        closeLastLine();
        out.push_back("[" + std::string(section) + "]" + std::string(newLine));
        out.push_back(std::string(key) + "=" + std::string(value) + std::string(newLine));
    } else {
        std::size_t lastFilled = *header;
        std::optional<std::size_t> existing;
        std::string spelling(key);
        for (std::size_t i = *header + 1; i < lines.size() && !sectionName(lines[i].body); ++i) {
            const auto found = keyLine(lines[i].body);
            if (found && sameName(found->key, key)) {
                existing = i;
                // The key keeps the spelling the file gives it.
                spelling = found->key;
                break;
            }
            if (!trimmed(lines[i].body).empty()) lastFilled = i;
        }
        const std::string entry = spelling + "=" + std::string(value);
        if (existing) {
            out[*existing] = entry + std::string(lines[*existing].end.empty() ? newLine : lines[*existing].end);
        } else {
            if (lastFilled + 1 == out.size()) closeLastLine();
            out.insert(out.begin() + static_cast<std::ptrdiff_t>(lastFilled + 1), entry + std::string(newLine));
        }
    }

    std::string result(mark);
    for (const std::string& line : out) result += line;
    return result;
}

} // namespace nv
