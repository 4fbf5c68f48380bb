/*
 * Exports the key table of a unit image as CSV rows and imports such a sheet back. Import parses
 * the text, checks the header exactly, then runs applyRow on a copy of the image for each data
 * row, keeping track of the keys seen and the one baud rate. refuse throws at the first bad cell,
 * so the caller's image changes only after every row has passed and all nineteen keys appeared.
 * Export writes each key's fields in the header's column order.
 */
#include "cli/key_csv.h"

#include "config/unit_text.h"

#include "cli/csv_text.h"
#include "cli/exit_code.h"
#include "report/key_row.h"
#include "common/str_to_int.h"
#include "config/editing_rules.h"
#include "config/value_codes.h"

#include <algorithm>
#include <array>
#include <optional>

namespace nv::cli {

namespace {

// One column for each name in kKeyCsvHeader: index, key, capcode, type, function_bits, canned,
// baud and message.
constexpr std::size_t kColumns = 8;


// Every refusal throws, which ends the import before the copy is handed back, so the caller's
// image stays as it was.
[[noreturn]] void refuse(std::size_t line, const std::string& reason) {
    throw CliError(ExitCode::BadInput, "line " + std::to_string(line) + ": " + reason + "; nothing was written");
}

// Position of a cell's text in a list, matched against the list's texts
// with their padding ignored, or against the stored code.
std::optional<int> listPosition(std::span<const CodeItem> table, const std::string& cell) {
    // Drops spaces and lowercases, so "ALPHA" or " alpha" match a list text of "Alpha", and "1200
    // bps" compares as "1200bps".
    const auto squeeze = [](std::string_view s) {
        std::string out;
        for (const char c : s)
            if (c != ' ') out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return out;
    };
    const std::string wanted = squeeze(cell);
    for (std::size_t i = 0; i < table.size(); ++i)
        if (squeeze(table[i].text) == wanted) return static_cast<int>(i);
    return std::nullopt;
}

// A cell that reads as an integer found among the table's codes gives that code's position; any
// other cell gives nullopt.
std::optional<int> codePosition(std::span<const CodeItem> table, const std::string& cell) {
    const std::optional<std::int32_t> n = tryStrToInt(cell);
    if (!n) return std::nullopt;
    const int position = positionOfCode(table, *n);
    return position < 0 ? std::nullopt : std::optional<int>(position);
}

std::string listChoices(std::span<const CodeItem> table) {
    std::string out;
    for (const CodeItem& item : table) out += (out.empty() ? "" : ", ") + std::string(item.text);
    return out;
}

// One row's cells applied to the key in the window's order; the reason for
// the first cell refused, if any.
void applyRow(const CsvRecord& row, UnitImage& image, std::array<bool, kKeyCount>& seen, std::optional<int>& baudPosition) {
    // Cells are checked left to right, and each apply call writes into the copy as soon as its
    // cell passes, so a refusal later in the row leaves earlier cells applied only to the copy.
    const auto& f = row.fields;
    if (f.size() != kColumns)
        refuse(row.line, std::to_string(f.size()) + " columns where " + std::to_string(kColumns) + " are expected (" +
                             kKeyCsvHeader + ")");
    const std::optional<std::int32_t> index = tryStrToInt(f[0]);
    // The index counts from 1: "3" selects key position 2, while 0, 20 or text are refused.
    if (!index || *index < 1 || *index > kKeyCount) refuse(row.line, "index \"" + f[0] + "\" is not 1 to 19");
    const int key = *index - 1;
    if (seen[static_cast<std::size_t>(key)]) refuse(row.line, "key " + keyName(key) + " appears twice");
    seen[static_cast<std::size_t>(key)] = true;
    // The key name may be left empty; if it is given, it must equal keyName exactly.
    if (!f[1].empty() && f[1] != keyName(key))
        refuse(row.line, "index " + f[0] + " is " + keyName(key) + ", not \"" + f[1] + "\"");

    const CapcodeVerdict capcode = applyCapcodeExit(image, key, f[2]);
    if (capcode.check == CapcodeCheck::Empty) refuse(row.line, "capcode is empty");
    if (capcode.check != CapcodeCheck::Valid) refuse(row.line, "capcode \"" + f[2] + "\": " + capcode.message());

    const std::optional<int> type = listPosition(kMessageTypes, f[3]);
    if (!type) refuse(row.line, "type \"" + f[3] + "\" is not one of " + listChoices(kMessageTypes));
    applyMessageType(image, key, *type);

    // The stored code is tried before the list text, so a cell such as "2" is read as code 2
    // first.
    std::optional<int> bits = codePosition(kFunctionBits, f[4]);
    if (!bits) bits = listPosition(kFunctionBits, f[4]);
    if (!bits) refuse(row.line, "function_bits \"" + f[4] + "\" is not 0 to 3");
    applyFunctionBits(image, key, *bits);

    if (f[5] != "0" && f[5] != "1") refuse(row.line, "canned \"" + f[5] + "\" is not 0 or 1");
    const bool canned = f[5] == "1";
    applyCanned(image, key, canned);

    std::optional<int> baud = listPosition(kBaudCodes, f[6]);
    // A bare number is tried again with " bps" added, so a cell of 1200 matches a list text
    // written that way.
    if (!baud) baud = listPosition(kBaudCodes, f[6] + " bps");
    if (!baud) refuse(row.line, "baud \"" + f[6] + "\" is not one of 512, 1200, 2400");
    // The first row fixes the rate and every later row must match it. The rate is applied only
    // once, after all rows, in importKeysCsv.
    if (baudPosition && *baudPosition != *baud)
        refuse(row.line, "baud " + f[6] + " differs from an earlier row's; the unit has one baud rate for all keys");
    baudPosition = baud;

    // A character Windows-1252 cannot hold is reported before invalid UTF-8, so that refusal names
    // the character.
    const UnitTextEncoding encoded = unitTextFromUtf8(f[7]);
    if (encoded.refused)
        refuse(row.line, "message: the character " + describeCharacter(*encoded.refused) +
                             " cannot be stored: the unit holds only the characters of Windows-1252, one byte each");
    if (encoded.invalidUtf8) refuse(row.line, "message is not UTF-8 text");
    const std::optional<std::string> message = encoded.bytes;
    if (message->find('\0') != std::string::npos) refuse(row.line, "message holds a zero character");
    if (!message->empty() && !canned) refuse(row.line, "message given while canned is 0; set canned to 1 to keep it");
    // Type position 1 is Numeric. A newline is checked as the Enter key, and a carriage return
    // passes unchecked, so CR LF line breaks are let through.
    if (type == 1) {  // Numeric
        for (const char c : *message) {
            const char pressed = c == '\n' ? kEnterKey : c;
            if (c != '\r' && !numericMessageAccepts(pressed))
                refuse(row.line, "message: '" + std::string(1, c) + "' in a Numeric message: " + kNumericOnlyMessage);
        }
    }
    // The length is checked on the stored form, not on the cell, so the refusal reports the stored
    // size against kMessageMaxLength.
    const std::string stored = storedMessageText(*message);
    if (stored.size() > kMessageMaxLength)
        refuse(row.line, "message is " + std::to_string(stored.size()) + " characters (a line break counts two); at most " +
                             std::to_string(kMessageMaxLength) + " fit");
    storeMessage(image, key, stored);
}

} // namespace


std::string exportKeysCsv(const UnitImage& image) {
    std::string out = std::string(kKeyCsvHeader) + "\r\n";
    for (int key = 0; key < kKeyCount; ++key) {
        const KeyRow row = keyRow(image, key);
        const int typePosition = positionOfCode(kMessageTypes, row.typeCode);
        const int baudPosition = positionOfCode(kBaudCodes, row.baudCode);
        // A code missing from its list is exported as "code" and the number rather than dropping
        // the row.
        const std::string baud = baudPosition < 0 ? "code " + std::to_string(row.baudCode)
                                                  : std::string(kBaudCodes[static_cast<std::size_t>(baudPosition)].text);
        const std::vector<std::string> cells{
            std::to_string(row.index),
            keyName(key),
            utf8FromUnitText(row.capcode),
            typePosition < 0 ? "code " + std::to_string(row.typeCode)
                             : std::string(kMessageTypes[static_cast<std::size_t>(typePosition)].text),
            std::to_string(row.functionBits),
            std::to_string(row.canned),
            baud.substr(0, baud.find(' ')),
            utf8FromUnitText(row.message),
        };
        // Each cell goes through csvField, with cells joined by commas and each line ending in CR
        // LF.
        for (std::size_t i = 0; i < cells.size(); ++i) out += (i ? "," : "") + csvField(cells[i]);
        out += "\r\n";
    }
    return out;
}

void importKeysCsv(std::string_view text, UnitImage& image) {
    const std::vector<CsvRecord> records = parseCsv(text);
    // An empty sheet has no line to name, so it gets its own message instead of refuse.
    if (records.empty()) throw CliError(ExitCode::BadInput, "the CSV is empty; it needs the header line " + std::string(kKeyCsvHeader));
    std::string header;
    // The header is rebuilt by joining the parsed cells with commas and compared whole, so a
    // header with extra or reordered columns is refused.
    for (std::size_t i = 0; i < records[0].fields.size(); ++i) header += (i ? "," : "") + records[0].fields[i];
    if (header != kKeyCsvHeader)
        refuse(records[0].line, "the header is \"" + header + "\", not " + kKeyCsvHeader);
    // All edits go to this copy until every check has passed.
    UnitImage edited = image;
    std::array<bool, kKeyCount> seen{};
    std::optional<int> baudPosition;
    for (std::size_t r = 1; r < records.size(); ++r) applyRow(records[r], edited, seen, baudPosition);
    // Missing keys are checked only after every row, so a bad row is reported before a missing
    // key.
    for (int key = 0; key < kKeyCount; ++key)
        if (!seen[static_cast<std::size_t>(key)])
            throw CliError(ExitCode::BadInput, "the CSV has no row for " + keyName(key) + " (index " + std::to_string(key + 1) +
                                                   "); all 19 keys are needed; nothing was written");
    // baudPosition is set by any row that passed, and after the check above all nineteen rows did,
    // so the rate is always applied here.
    if (baudPosition) applyBaud(edited, *baudPosition);
    // This is the only place the caller's image changes.
    image = edited;
}

} // namespace nv::cli
