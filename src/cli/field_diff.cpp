/*
 * Compares two unit images field by field through namedFields and turns each difference into a
 * FieldDifference with an identifier, a readable line and JSON values. Fields are paired by
 * position, so both lists must come in the same order, and fields not marked compared are skipped.
 * Bytes that no named field covers are checked on their own from uncoveredBytes. differencesJson
 * turns the list into the array printed by --json.
 */
#include "cli/field_diff.h"

#include "cli/named_fields.h"

#include <cstdio>

namespace nv::cli {

namespace {

// Joins every byte of every range as two uppercase hex digits with no separator: 0x0A then 0xFF
// give "0AFF".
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

} // namespace

std::vector<FieldDifference> fieldDifferences(const UnitImage& from, const UnitImage& to) {
    std::vector<FieldDifference> out;
    const std::vector<NamedField> a = namedFields(from);
    const std::vector<NamedField> b = namedFields(to);
    // Stops at the shorter list, so extra fields on either side are not compared.
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        if (!a[i].compared) continue;
        if (a[i].value != b[i].value) {
            out.push_back({a[i].id, a[i].name + ": " + a[i].value + " -> " + b[i].value, a[i].data, b[i].data});
        } else if (a[i].group != FieldGroup::Synth) {
            // Same text, other bytes: what follows a message's or head
            // text's end, or a code no list shows the same way.
            const std::string bytesA = storedBytes(from, a[i].bytes);
            const std::string bytesB = storedBytes(to, b[i].bytes);
            if (bytesA != bytesB)
                out.push_back({a[i].id + ".stored_bytes", a[i].name + " (stored bytes): " + bytesA + " -> " + bytesB,
                               bytesA, bytesB});
        }
    }
    for (const UncoveredByte& u : uncoveredBytes()) {
        const Byte x = imageByte(from, u.area, u.offset);
        const Byte y = imageByte(to, u.area, u.offset);
        if (x == y) continue;
        const bool database = u.area == Area::Database;
        const std::string place = std::to_string(u.offset);
        // For example, configuration byte 5 going from 1 to 2 gives id "config[5]" and
        // "Configuration byte 5: 0x01 -> 0x02".
        out.push_back({(database ? "database[" : "config[") + place + "]",
                       (database ? "Database byte " : "Configuration byte ") + place + ": " + byteText(x) + " -> " +
                           byteText(y),
                       x, y});
    }
    return out;
}

nlohmann::ordered_json differencesJson(const std::vector<FieldDifference>& differences) {
    nlohmann::ordered_json out = nlohmann::ordered_json::array();
    for (const FieldDifference& d : differences)
        out.push_back({{"field", d.field}, {"text", d.line}, {"from", d.from}, {"to", d.to}});
    return out;
}

} // namespace nv::cli
