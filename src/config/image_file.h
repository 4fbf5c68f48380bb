#pragma once
// The image of the unit's image area (0xE0000..0xEFFFF) that S29 Mode
// programs, read from a text file of S-records with 24-bit addresses.

#include "config/unit_image.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace nv {

inline constexpr std::size_t kS29ImageSize = 65536;
inline constexpr std::uint32_t kS29ImageAddress = 0xE0000;
using S29Image = std::array<std::uint8_t, kS29ImageSize>;

// A record at this address or above ends the load.
inline constexpr std::uint32_t kImageEndAddress = kS29ImageAddress + kS29ImageSize;
// A 64 KiB image as S-records is well under 1 MB; a file many times that size
// is no image, and reading it whole could exhaust the memory.
inline constexpr std::uintmax_t kMaxImageFileSize = 16u * 1024u * 1024u;

// The image to program and how many data bytes the last load took from its
// file. Before any load every byte is 0xFF.
struct ProgramImage {
    ProgramImage() { bytes.fill(0xFF); }
    S29Image bytes;
    std::uint32_t ImageByteCount = 0;
};

// Loads the text of an image file into image: every byte 0xFF first, then the
// records, then the 16-bit sum of bytes 0..65533 into bytes 65534 (low) and
// 65535 (high), over whatever a record put there.
//
// Lines end at line feeds; only a line with nothing in it does not count, so
// the first line that holds anything, if only a carriage return, is the header
// and is not read. In the records after it a carriage return ending the line
// is dropped, and a line left empty by that holds no record. Each record is
// read by position: characters 2-3 the byte count, 4-9 the address, then
// count - 4 data bytes of two hex digits each (the record's own sum is not
// examined). A record addressed at 0xF0000 or above ends the load. Count and
// start-address records (S5 to S9) store nothing.
//
// A record whose fields are not all hex digits, whose byte count is below 4,
// that is too short for the data its count promises, or whose data do not
// lie wholly inside the image, is skipped whole: nothing of it is stored.
// Returns how many records were skipped.
std::size_t parseImageText(std::string_view text, ProgramImage& image);

enum class ImageFileStatus {
    Loaded,
    FileError,  // missing, unreadable, not a plain file or over kMaxImageFileSize: image untouched
    NoData,     // not one data byte for the image (empty, a header only, no S-records): image untouched
};

struct ImageFileResult {
    ImageFileStatus status = ImageFileStatus::FileError;
    std::size_t skippedRecords = 0;
    // The first line that holds anything is a data record (S1, S2 or S3):
    // read as the header, its bytes are not in the image.
    bool headerHoldsData = false;
};

// Whether the first line that holds anything is a data record (S1, S2 or
// S3): the loader takes that line as the header and does not read it.
bool firstLineHoldsData(std::string_view text);

// What the user is told when the header line is a data record.
inline constexpr const char* kHeaderHoldsData =
    "the first line holds a data record, which is read as the file's header and not programmed; put a header (S0) "
    "line first if its bytes belong in the image";

// The text of an image file into image, which changes only when the text
// yields at least one data byte.
ImageFileResult loadImageText(std::string_view text, ProgramImage& image);
// The file read whole (a plain file of at most kMaxImageFileSize bytes), then
// loadImageText.
ImageFileResult loadImageFile(const std::filesystem::path& path, ProgramImage& image);

// What the user is told when a file yields no data byte.
inline constexpr const char* kImageWithoutData =
    "The image file holds no data for the unit's image area E0000 to EFFFF. It was not loaded.";

// What the user is told after a load that skipped records.
std::string skippedRecordsText(std::size_t count);

} // namespace nv
