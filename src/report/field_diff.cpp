/*
 * Compares two unit images field by field through namedFields(), then byte by byte at the places
 * no field covers, and turns each mismatch into a FieldDifference that carries both a readable
 * line and table columns. Fields are paired by index, which holds because namedFields() builds a
 * list of the same length and order for any image. differencesJson() then flattens the result for
 * scripts.
 */
#include "report/field_diff.h"

#include "report/key_row.h"
#include "report/named_fields.h"

#include <cstdio>

namespace nv {

namespace {

// Concatenates the image's bytes over every range as upper-case hex, two digits a byte, so the
// bytes 0x01 0xAB 0x00 give "01AB00".
std::string storedBytes(const UnitImage& image, const std::vector<ByteRange>& ranges) {
    std::string hex;
    for (const ByteRange& r : ranges) {
        for (std::size_t i = 0; i < r.size; ++i) {
            char text[4];
            std::snprintf(text, sizeof text, "%02X", imageByte(image, r.area, r.offset + i));
            hex += text;
        }
    }
    return hex;
}

std::string byteText(Byte b) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", b);
    return text;
}

// A difference in both forms: the line "<name>: <from> -> <to>" and its
// columns, the key's name split off the field's.
FieldDifference difference(const NamedField& field, std::string id, const std::string& suffix, std::string fromText,
                           std::string toText, nlohmann::ordered_json from, nlohmann::ordered_json to) {
    const std::string key = field.key >= 0 ? keyName(field.key) : std::string();
    // The column name drops the key's name and the space after it, so "Key 7 capcode" with key
    // "Key 7" leaves "capcode"; a field of no key keeps its whole name.
    std::string name = field.name.substr(key.empty() ? 0 : key.size() + 1) + suffix;
    std::string line = field.name + suffix + ": " + fromText + " -> " + toText;
    return {std::move(id), std::move(line), std::move(from),  std::move(to),
            key,           std::move(name), std::move(fromText), std::move(toText)};
}

} // namespace

std::vector<FieldDifference> fieldDifferences(const UnitImage& from, const UnitImage& to) {
    std::vector<FieldDifference> out;
    const std::vector<NamedField> a = namedFields(from);
    const std::vector<NamedField> b = namedFields(to);
    // Both lists come from the same builder, so index i names the same field in each; the bound on
    // both sizes only guards the loop.
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        // Fields marked as not compared (the synthesizer's whole register words) are skipped;
        // their bits are still reached through the per-field entries and the uncovered bytes.
        if (!a[i].compared) continue;
        if (a[i].value != b[i].value) {
            out.push_back(difference(a[i], a[i].id, "", a[i].value, b[i].value, a[i].data, b[i].data));
        } else if (a[i].group != FieldGroup::Synth) {
            // Same text, other bytes: what follows a message's or head
            // text's end, or a code no list shows the same way.
            const std::string bytesA = storedBytes(from, a[i].bytes);
            const std::string bytesB = storedBytes(to, b[i].bytes);
            if (bytesA != bytesB)
                out.push_back(difference(a[i], a[i].id + ".stored_bytes", " (stored bytes)", bytesA, bytesB, bytesA, bytesB));
        }
    }
    // Every byte outside all fields is compared by its place and named "Database byte N" or
    // "Configuration byte N", with "database[N]" or "config[N]" as its identifier.
    for (const UncoveredByte& u : uncoveredBytes()) {
        const Byte x = imageByte(from, u.area, u.offset);
        const Byte y = imageByte(to, u.area, u.offset);
        if (x == y) continue;
        const bool database = u.area == Area::Database;
        const std::string place = std::to_string(u.offset);
        const std::string name = (database ? "Database byte " : "Configuration byte ") + place;
        out.push_back({(database ? "database[" : "config[") + place + "]", name + ": " + byteText(x) + " -> " + byteText(y),
                       x, y, "", name, byteText(x), byteText(y)});
    }
    return out;
}

nlohmann::ordered_json differencesJson(const std::vector<FieldDifference>& differences) {
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    // Each difference becomes one object; the column members key, name, fromText and toText are
    // left out.
    for (const FieldDifference& d : differences)
        out.push_back({{"field", d.field}, {"text", d.line}, {"from", d.from}, {"to", d.to}});
    return out;
}

} // namespace nv
