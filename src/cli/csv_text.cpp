/*
 * Reads CSV text into records that carry their starting line, and quotes single fields for
 * writing. parseCsv drops a UTF-8 byte order mark and rejects the whole text if any byte is not
 * well-formed UTF-8. It then walks the text once, with quoted, fieldStarted and afterQuote
 * deciding what each character means, while endField and endRecord flush the current field and
 * record. csvField is the writing side: it wraps a field in quotes and doubles the quotes inside
 * only when the field needs it.
 */
#include "cli/csv_text.h"

#include "cli/exit_code.h"

namespace nv::cli {

namespace {

// The line of the first byte that is not part of well-formed UTF-8, or 0.
std::size_t firstBadUtf8Line(std::string_view text) {
    // Counts only newline bytes, so a CR-LF file is numbered by its LF.
    std::size_t line = 1;
    for (std::size_t i = 0; i < text.size();) {
        const auto b = static_cast<unsigned char>(text[i]);
        std::size_t follow = 0;
        unsigned minimum = 0;
        unsigned cp = 0;
        if (b < 0x80) {
            if (b == '\n') ++line;
            ++i;
            continue;
        }
        // The lead byte fixes how many continuation bytes follow and the smallest code point that
        // length may encode; a stray continuation byte or a lead of 0xF8 or above fails here.
        if ((b & 0xE0) == 0xC0) { follow = 1; cp = b & 0x1Fu; minimum = 0x80; }
        else if ((b & 0xF0) == 0xE0) { follow = 2; cp = b & 0x0Fu; minimum = 0x800; }
        else if ((b & 0xF8) == 0xF0) { follow = 3; cp = b & 0x07u; minimum = 0x10000; }
        else return line;
        // The last continuation byte sits at i + follow, so that position must be inside the text.
        if (i + follow >= text.size()) return line;
        for (std::size_t k = 1; k <= follow; ++k) {
            const auto c = static_cast<unsigned char>(text[i + k]);
            if ((c & 0xC0) != 0x80) return line;
            cp = (cp << 6) | (c & 0x3Fu);
        }
        // Rejects overlong forms, values above U+10FFFF and surrogates: C0 80 decodes to 0, below
        // the 0x80 minimum, so that line is reported.
        if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return line;
        i += follow + 1;
    }
    return 0;
}

} // namespace

std::vector<CsvRecord> parseCsv(std::string_view text) {
    if (text.substr(0, 3) == "\xEF\xBB\xBF") text.remove_prefix(3);
    if (const std::size_t bad = firstBadUtf8Line(text); bad != 0)
        throw CliError(ExitCode::BadInput, "line " + std::to_string(bad) +
                                               ": not UTF-8 text. Save the CSV as UTF-8 (in a spreadsheet: CSV UTF-8)");
    std::vector<CsvRecord> records;
    CsvRecord record;
    std::string field;
    std::size_t line = 1;
    bool quoted = false;
    bool fieldStarted = false;
    bool afterQuote = false;
    const auto endField = [&] {
        record.fields.push_back(field);
        field.clear();
        fieldStarted = false;
        afterQuote = false;
    };
    const auto endRecord = [&] {
        // A line with nothing on it is no record.
        if (!(record.fields.empty() && field.empty() && !fieldStarted)) {
            endField();
            records.push_back(std::move(record));
        }
        record = CsvRecord{};
        field.clear();
        fieldStarted = false;
        afterQuote = false;
    };
    record.line = 1;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quoted) {
            if (c == '"') {
                if (i + 1 < text.size() && text[i + 1] == '"') {
                    field += '"';
                    ++i;
                } else {
                    quoted = false;
                    afterQuote = true;
                }
            } else {
                // A line break inside quotes moves the line counter but not record.line, so errors
                // still name the line where the record began.
                if (c == '\n') ++line;
                field += c;
            }
            continue;
        }
        if (c == ',') {
            endField();
            // Makes a trailing comma count: "a," gives the two fields "a" and "".
            fieldStarted = true;  // a comma promises another field
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            // The CR of a CR-LF pair is skipped; a lone CR stays in the field as text.
            continue;
        } else if (c == '\n') {
            endRecord();
            record.line = ++line;
        } else if (c == '"' && field.empty() && !afterQuote) {
            quoted = true;
            fieldStarted = true;
        } else {
            // After a closing quote, only a comma or a line break may follow.
            if (afterQuote)
                throw CliError(ExitCode::BadInput, "line " + std::to_string(line) +
                                                       ": text after a closing quote; a quote inside a quoted field is written twice (\"\")");
            field += c;
        }
    }
    if (quoted)
        throw CliError(ExitCode::BadInput, "line " + std::to_string(record.line) + ": a quoted field is never closed");
    // Flushes the last record when the text does not end with a line break.
    endRecord();
    return records;
}

std::string csvField(const std::string& value) {
    // Leading or trailing spaces also force quotes, so a reader that trims fields keeps them.
    const bool needsQuotes = value.find_first_of(",\"\r\n") != std::string::npos ||
                             (!value.empty() && (value.front() == ' ' || value.back() == ' '));
    if (!needsQuotes) return value;
    std::string out = "\"";
    for (const char c : value) {
        if (c == '"') out += '"';
        out += c;
    }
    return out + "\"";
}

} // namespace nv::cli
