/*
 * Turns an image into S-record text. It writes an S0 header line, then one S2 record for each
 * 32-byte block that is not all 0xFF, then an S8 end record. Every line ends in CR LF.
 */
#include "cli/image_records.h"

#include <algorithm>
#include <cstdio>
#include <vector>

namespace nv::cli {

namespace {

constexpr std::size_t kBytesPerRecord = 32;

// One record: count, address bytes, data and the one's complement sum, in hex.
std::string hexRecord(char type, std::vector<std::uint8_t> address, const std::uint8_t* data, std::size_t count) {
    std::vector<std::uint8_t> fields;
    // The count byte covers the address bytes, the data and the checksum byte: an S2 record of 32
    // bytes counts 3 + 32 + 1 = 36, written 24.
    fields.push_back(static_cast<std::uint8_t>(address.size() + count + 1));
    fields.insert(fields.end(), address.begin(), address.end());
    if (count > 0) fields.insert(fields.end(), data, data + count);
    unsigned sum = 0;
    for (const std::uint8_t b : fields) sum += b;
    // Only the low byte of the inverted sum is kept, so the checksum is the one's complement of
    // the sum of count, address and data bytes, modulo 256.
    fields.push_back(static_cast<std::uint8_t>(~sum));
    std::string line = {'S', type};
    for (const std::uint8_t b : fields) {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02X", b);
        line += hex;
    }
    return line + "\r\n";
}

} // namespace

std::string imageAsS2Records(const S29Image& bytes) {
    static const std::uint8_t kHeader[] = {'N', 'V', '8', '2', '0', ' ', 'i', 'm', 'a', 'g', 'e'};
    std::string text = hexRecord('0', {0, 0}, kHeader, sizeof kHeader);  // S0: a 16-bit address
    for (std::size_t at = 0; at < bytes.size(); at += kBytesPerRecord) {
        const std::uint8_t* data = bytes.data() + at;
        if (std::all_of(data, data + kBytesPerRecord, [](std::uint8_t b) { return b == 0xFF; })) continue;
        // A block's address is its offset added to the image's base: the block at offset 64 lands
        // 0x40 past kS29ImageAddress.
        const auto address = kS29ImageAddress + static_cast<std::uint32_t>(at);
        // The 24-bit address goes high byte first, as three bytes.
        text += hexRecord('2', {static_cast<std::uint8_t>(address >> 16), static_cast<std::uint8_t>(address >> 8),
                                static_cast<std::uint8_t>(address)},
                          data, kBytesPerRecord);
    }
    text += hexRecord('8', {0, 0, 0}, nullptr, 0);
    return text;
}

} // namespace nv::cli
