#pragma once
// S29 Mode: programming an image of the unit's image area (0xE0000..0xEFFFF)
// into the unit with one erase and 2048-byte chunks, each read back and
// compared. The image comes from config/image_file.

#include "config/image_file.h"
#include "link/block_transfer.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace nv {

namespace msg {
inline constexpr const char* kOpenFileFirst = "Please open file first !";
inline constexpr const char* kImageEraseFailed =
    "Writing the image failed while the unit's image area was being erased.\n"
    "The area may now be erased, firmware version included: write the image again before using the unit.";
inline constexpr const char* kImageWritePartlyDone =
    "Writing the image failed part way.\n"
    "The unit's image area is erased and holds only part of the image: write the image again before using the unit.";
} // namespace msg

inline constexpr std::size_t kImageChunkCount = kS29ImageSize / kBlockSize;

class ImageProgramming {
public:
    ImageProgramming(Connection& connection, BlockTransfer& transfer);

    // Write1Click in S29 Mode. fileName is the caption of lblFilename: empty
    // means no image was opened, and nothing is sent; nor is anything sent
    // for an image without a data byte, which would only erase the area. Ends with Write1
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
