#include "config/image_file.h"

#include <algorithm>
#include <array>
#include <climits>
#include <fstream>
#include <optional>
#include <span>

namespace nv {

namespace {

constexpr std::size_t kCountAt = 2;
constexpr std::size_t kAddressAt = 4;
constexpr std::size_t kDataAt = 10;
// The byte count covers the three address bytes and the record's own sum.
constexpr std::uint32_t kCountOverhead = 4;
constexpr std::size_t kSumOffset = kS29ImageSize - 2;

std::optional<std::uint32_t> hexField(std::string_view record, std::size_t at, std::size_t digits) {
    if (record.size() < at || record.size() - at < digits) return std::nullopt;
    std::uint32_t value = 0;
    for (const char c : record.substr(at, digits)) {
        std::uint32_t digit = 0;
        if (c >= '0' && c <= '9') digit = static_cast<std::uint32_t>(c - '0');
        else if (c >= 'A' && c <= 'F') digit = static_cast<std::uint32_t>(c - 'A' + 10);
        else if (c >= 'a' && c <= 'f') digit = static_cast<std::uint32_t>(c - 'a' + 10);
        else return std::nullopt;
        value = value * 16 + digit;
    }
    return value;
}

enum class RecordOutcome { Taken, Skipped, EndOfImage };

// Count (S5, S6) and start-address (S7, S8, S9) records carry no data for the
// image: neither stored nor a sign of damage.
bool carriesNoData(std::string_view record) {
    return record.size() >= 2 && (record[0] == 'S' || record[0] == 's') && record[1] >= '5' && record[1] <= '9';
}

RecordOutcome storeRecord(std::string_view record, ProgramImage& image) {
    const auto address = hexField(record, kAddressAt, 6);
    if (address && *address >= kImageEndAddress) return RecordOutcome::EndOfImage;
    if (carriesNoData(record)) return RecordOutcome::Taken;
    if (!address) return RecordOutcome::Skipped;
    const auto count = hexField(record, kCountAt, 2);
    if (!count || *count < kCountOverhead) return RecordOutcome::Skipped;
    const std::size_t dataBytes = *count - kCountOverhead;
    // A record without data (the terminating one) stores nothing, wherever it points.
    if (dataBytes == 0) return RecordOutcome::Taken;
    if (*address < kS29ImageAddress) return RecordOutcome::Skipped;
    const std::size_t offset = *address - kS29ImageAddress;
    if (dataBytes > kS29ImageSize - offset) return RecordOutcome::Skipped;

    // All data digits are checked before any byte is stored: a record goes in
    // whole or not at all.
    std::array<Byte, 255> data{};
    for (std::size_t i = 0; i < dataBytes; ++i) {
        const auto byte = hexField(record, kDataAt + 2 * i, 2);
        if (!byte) return RecordOutcome::Skipped;
        data[i] = static_cast<Byte>(*byte);
    }
    std::copy_n(data.begin(), dataBytes, image.bytes.begin() + static_cast<std::ptrdiff_t>(offset));
    image.ImageByteCount += static_cast<std::uint32_t>(dataBytes);
    return RecordOutcome::Taken;
}

} // namespace

std::size_t parseImageText(std::string_view text, ProgramImage& image) {
    image.bytes.fill(0xFF);
    image.ImageByteCount = 0;
    std::size_t skipped = 0;
    bool headerSeen = false;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\n'), text.size());
        std::string_view record = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        // Only a piece with nothing in it at all does not count: a header
        // line holding just a carriage return is still the header.
        if (record.empty()) continue;
        if (!headerSeen) {
            headerSeen = true;
            continue;
        }
        if (record.back() == '\r') record.remove_suffix(1);
        // A blank line between records holds no record, damaged or not.
        if (record.empty()) continue;
        const RecordOutcome outcome = storeRecord(record, image);
        if (outcome == RecordOutcome::EndOfImage) break;
        if (outcome == RecordOutcome::Skipped) ++skipped;
    }
    const std::uint16_t sum = byteSum(std::span<const Byte>(image.bytes).first(kSumOffset));
    image.bytes[kSumOffset] = static_cast<Byte>(sum & 0xFF);
    image.bytes[kSumOffset + 1] = static_cast<Byte>(sum >> 8);
    return skipped;
}

ImageFileResult loadImageText(std::string_view text, ProgramImage& image) {
    // Parsed aside first: a file refused for holding no data leaves the image
    // that was loaded before as it was.
    ProgramImage loaded;
    const std::size_t skipped = parseImageText(text, loaded);
    const bool headerHoldsData = firstLineHoldsData(text);
    if (loaded.ImageByteCount == 0) return {ImageFileStatus::NoData, skipped, headerHoldsData};
    image = loaded;
    return {ImageFileStatus::Loaded, skipped, headerHoldsData};
}

ImageFileResult loadImageFile(const std::filesystem::path& path, ProgramImage& image) {
    // Only a plain file: a folder reads nothing, and a pipe or device could
    // keep the window waiting.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(std::filesystem::status(path, ec))) return {};
    std::ifstream in(path, std::ios::in | std::ios::binary);
    if (!in.is_open()) return {};

    // Read to the end rather than trusting a size taken first: a file that
    // grows meanwhile, or reports no size, is still bounded.
    std::string text;
    std::array<char, 65536> piece{};
    while (in) {
        in.read(piece.data(), static_cast<std::streamsize>(piece.size()));
        text.append(piece.data(), static_cast<std::size_t>(in.gcount()));
        if (text.size() > kMaxImageFileSize) return {};
    }
    if (in.bad() || !in.eof()) return {};

    return loadImageText(text, image);
}

bool firstLineHoldsData(std::string_view text) {
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        const std::string_view line = text.substr(start, end - start);
        if (!line.empty()) return line.size() >= 2 && line[0] == 'S' && line[1] >= '1' && line[1] <= '3';
        start = end + 1;
    }
    return false;
}

std::string skippedRecordsText(std::size_t count) {
    const std::string records =
        count == 1 ? "1 record of the image file was" : std::to_string(count) + " records of the image file were";
    return records + " skipped: damaged, or outside the image area E0000 to EFFFF.";
}

} // namespace nv
