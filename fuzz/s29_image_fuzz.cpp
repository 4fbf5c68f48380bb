// libFuzzer target: loading an S29 image from the text of an image file, in
// memory. The image must equal a second, independent reading of the
// documented record rules (every byte, the byte count, the skipped records
// and the sum in the last two bytes), which also shows that nothing was
// stored outside the records' own places; a text without data leaves the
// image loaded before as it was.

#include "fuzz_check.h"
#include "config/image_file.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <optional>
#include <string_view>

namespace {

using fuzz::require;

constexpr std::uint32_t kBase = 0xE0000;
constexpr std::size_t kSize = 0x10000;
constexpr std::size_t kSumAt = kSize - 2;

std::optional<std::uint32_t> hex(std::string_view record, std::size_t at, std::size_t digits) {
    if (at + digits > record.size()) return std::nullopt;
    std::uint32_t value = 0;
    for (char c : record.substr(at, digits)) {
        const char* table = "0123456789ABCDEF0123456789abcdef";
        const char* found = c == '\0' ? nullptr : std::strchr(table, c);
        if (found == nullptr) return std::nullopt;
        value = value * 16 + static_cast<std::uint32_t>((found - table) % 16);
    }
    return value;
}

struct Reading {
    std::map<std::size_t, std::uint8_t> stored;   // offset -> byte, the last record's byte winning
    std::uint32_t byteCount = 0;
    std::size_t skipped = 0;
};

// The rules as documented: pieces between line feeds; a piece with nothing
// in it does not count; the first that holds anything (if only a carriage
// return) is the header. In the records after it one carriage return at the
// end is dropped, and a record left empty is none. A record's address
// (characters 4-9) at 0xF0000 or above ends the load; count and start-address
// records (S5 to S9) store nothing; a record with damaged fields, a byte
// count (characters 2-3) below 4, data not all present or not wholly inside
// the area is skipped; a record without data stores nothing.
Reading readByTheRules(std::string_view text) {
    Reading r;
    bool header = true;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view piece = text.substr(start, end - start);
        start = end + 1;
        if (piece.empty()) continue;
        if (header) {
            header = false;
            continue;
        }
        if (piece.ends_with('\r')) piece.remove_suffix(1);
        if (piece.empty()) continue;
        const auto address = hex(piece, 4, 6);
        if (address && *address >= kBase + kSize) break;
        if (piece.size() >= 2 && (piece[0] == 'S' || piece[0] == 's') && piece[1] >= '5' && piece[1] <= '9') continue;
        const auto count = hex(piece, 2, 2);
        if (!address || !count || *count < 4) {
            ++r.skipped;
            continue;
        }
        const std::uint32_t dataBytes = *count - 4;
        if (dataBytes == 0) continue;
        if (*address < kBase || *address - kBase + dataBytes > kSize) {
            ++r.skipped;
            continue;
        }
        std::map<std::size_t, std::uint8_t> record;
        bool whole = true;
        for (std::uint32_t i = 0; i < dataBytes && whole; ++i) {
            const auto byte = hex(piece, 10 + 2 * i, 2);
            if (byte) record[*address - kBase + i] = static_cast<std::uint8_t>(*byte);
            whole = byte.has_value();
        }
        if (!whole) {
            ++r.skipped;
            continue;
        }
        for (const auto& [offset, byte] : record) r.stored[offset] = byte;
        r.byteCount += dataBytes;
    }
    return r;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    // On the heap, alone, so that a store past the image is caught as well;
    // made once, as fresh 64 KiB blocks for every input would cost more than
    // the load itself.
    static nv::ProgramImage* const image = new nv::ProgramImage();
    static nv::S29Image* const want = new nv::S29Image();
    image->bytes.fill(0x5A);            // an image loaded before
    image->ImageByteCount = 12345;
    const nv::ImageFileResult result = nv::loadImageText(text, *image);

    const Reading expected = readByTheRules(text);
    require(result.skippedRecords == expected.skipped, "the records skipped are the ones the rules skip");
    if (expected.byteCount == 0) {
        require(result.status == nv::ImageFileStatus::NoData, "a text without data is refused");
        require(image->ImageByteCount == 12345 && image->bytes[0] == 0x5A && image->bytes[kSize - 1] == 0x5A,
                "a refused text leaves the image loaded before");
        return 0;
    }
    require(result.status == nv::ImageFileStatus::Loaded, "a text with data is loaded");
    require(image->ImageByteCount == expected.byteCount, "the byte count is the data bytes stored");

    want->fill(0xFF);
    // The sum of 65534 bytes at 0xFF, moved by every byte stored below the sum.
    std::uint32_t sum = 0xFFu * kSumAt;
    for (const auto& [offset, byte] : expected.stored) {
        (*want)[offset] = byte;
        if (offset < kSumAt) sum = sum - 0xFFu + byte;
    }
    (*want)[kSumAt] = static_cast<std::uint8_t>(sum);
    (*want)[kSumAt + 1] = static_cast<std::uint8_t>(sum >> 8);
    require(std::memcmp(want->data(), image->bytes.data(), kSize) == 0,
            "every byte of the image is what the rules put there, the sum last");
    return 0;
}
