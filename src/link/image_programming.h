#pragma once
// S29 Mode: loading an image of the unit's image area (0xE0000..0xEFFFF) from
// a text file of S-records with 24-bit addresses, and programming it into the
// unit with one erase and 2048-byte chunks, each read back and compared.

#include "link/block_transfer.h"

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace nv {

namespace msg {
inline constexpr const char* kOpenFileFirst = "Please open file first !";
} // namespace msg

inline constexpr std::size_t kImageChunkCount = kS29ImageSize / kBlockSize;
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
// Records are the non-empty lines; a carriage return ending a line is
// dropped, and a line holding nothing else is empty. The first record is a
// header and is not read. Each record is read by position: characters 2-3
// the byte count, 4-9 the address, then count - 4 data bytes of two hex
// digits each (the type and the record's own sum are not examined). A record
// addressed at 0xF0000 or above ends the load.
//
// A record whose fields are not all hex digits, whose byte count is below 4,
// that is too short for the data its count promises, or whose data do not
// lie wholly inside the image, is skipped whole: nothing of it is stored.
// Returns how many records were skipped.
std::size_t parseImageText(std::string_view text, ProgramImage& image);

enum class ImageFileStatus {
    Loaded,
    FileError,  // missing, unreadable, not a plain file or over kMaxImageFileSize: image untouched
};

struct ImageFileResult {
    ImageFileStatus status = ImageFileStatus::FileError;
    std::size_t skippedRecords = 0;
};

ImageFileResult loadImageFile(const std::filesystem::path& path, ProgramImage& image);

// What the user is told after a load that skipped records.
std::string skippedRecordsText(std::size_t count);

class ImageProgramming {
public:
    ImageProgramming(Connection& connection, BlockTransfer& transfer);

    // Write1Click in S29 Mode. fileName is the caption of lblFilename: empty
    // means no image was opened, and nothing is sent. Ends with Write1
    // enabled; the port is closed, except after a read-back mismatch.
    // Neither the Reset button nor the model record is touched. The image is
    // taken as it is when the command starts: a load while the command waits
    // for the unit does not change what is written or compared. True when
    // every chunk was written and read back alike.
    bool WriteImage(const ProgramImage& image, const std::string& fileName);

private:
    using Step = BlockTransfer::Step;
    Step writeSteps(const std::string& fileName);

    Connection& m_connection;
    BlockTransfer& m_transfer;
    FrameLayer& m_frames;
    UiHooks& m_ui;
    ProgramImage m_image;  // what the running command writes and compares
};

} // namespace nv
