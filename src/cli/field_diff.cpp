#include "cli/field_diff.h"

#include "cli/named_fields.h"

#include <cstdio>

namespace nv::cli {

namespace {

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

std::vector<std::string> fieldDifferences(const UnitImage& from, const UnitImage& to) {
    std::vector<std::string> out;
    const std::vector<NamedField> a = namedFields(from);
    const std::vector<NamedField> b = namedFields(to);
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) {
        if (!a[i].compared) continue;
        if (a[i].value != b[i].value) {
            out.push_back(a[i].name + ": " + a[i].value + " -> " + b[i].value);
        } else if (a[i].group != FieldGroup::Synth) {
            // Same text, other bytes: what follows a message's or head
            // text's end, or a code no list shows the same way.
            const std::string bytesA = storedBytes(from, a[i].bytes);
            const std::string bytesB = storedBytes(to, b[i].bytes);
            if (bytesA != bytesB) out.push_back(a[i].name + " (stored bytes): " + bytesA + " -> " + bytesB);
        }
    }
    for (const UncoveredByte& u : uncoveredBytes()) {
        const Byte x = imageByte(from, u.area, u.offset);
        const Byte y = imageByte(to, u.area, u.offset);
        if (x == y) continue;
        const char* area = u.area == Area::Database ? "Database byte " : "Configuration byte ";
        out.push_back(area + std::to_string(u.offset) + ": " + byteText(x) + " -> " + byteText(y));
    }
    return out;
}

} // namespace nv::cli
