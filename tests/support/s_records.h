#pragma once
// Builds the text lines of S-record image files for tests.

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

namespace nv::test {

// One S2 record (24-bit address) with its byte count and its own sum, as
// tools write them; no line end.
inline std::string s2Record(std::uint32_t address, const std::vector<std::uint8_t>& data) {
    const auto count = static_cast<unsigned>(data.size() + 4);
    unsigned sum = count + (address & 0xFF) + ((address >> 8) & 0xFF) + ((address >> 16) & 0xFF);
    char field[16];
    std::snprintf(field, sizeof field, "S2%02X%06X", count & 0xFFu, address & 0xFFFFFFu);
    std::string line = field;
    for (const std::uint8_t b : data) {
        std::snprintf(field, sizeof field, "%02X", static_cast<unsigned>(b));
        line += field;
        sum += b;
    }
    std::snprintf(field, sizeof field, "%02X", ~sum & 0xFFu);
    return line + field;
}

inline const char* const kS0Header = "S00F000068656C6C6F202020202000003C";
inline const char* const kS8End = "S804000000FB";

// A whole file: header, the records, the terminating record, each line ended by lineEnd.
inline std::string imageFileText(const std::vector<std::string>& records, const std::string& lineEnd = "\n") {
    std::string text = std::string(kS0Header) + lineEnd;
    for (const auto& r : records) text += r + lineEnd;
    return text + kS8End + lineEnd;
}

} // namespace nv::test
