#include "cli/table_io.h"

#include "cli/exit_code.h"
#include "cli/output_files.h"
#include "cli/unit_session.h"
#include "config/table_file.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace nv::cli {

namespace fs = std::filesystem;

namespace {

std::vector<Byte> wholeFile(const fs::path& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec))
        throw CliError(ExitCode::BadInput, path.string() + ": " +
                                               (fs::exists(path, ec) ? "not a plain file" : "no such file"));
    const auto size = fs::file_size(path, ec);
    if (ec || size != kTableFileSize)
        throw CliError(ExitCode::BadInput, path.string() + ": " + (ec ? "cannot be read" : std::to_string(size) + " bytes") +
                                               "; a table file is " + std::to_string(kTableFileSize) +
                                               " bytes. Is it a table file (.tbl) saved by nv820 or NV820 Zeda?");
    std::ifstream in(path, std::ios::binary);
    std::vector<Byte> bytes(kTableFileSize);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!in) throw CliError(ExitCode::BadInput, path.string() + ": cannot be read");
    return bytes;
}

// The model record a save writes: this model's name, zero-padded, and the
// sum of the configuration block before it.
void checkModelRecord(const fs::path& path, const std::vector<Byte>& bytes) {
    const Byte* config = bytes.data() + kBlockSize;
    const Byte* record = bytes.data() + 2 * kBlockSize;
    std::array<Byte, model::kNameSize> name{};
    std::memcpy(name.data(), model::kModelName, std::strlen(model::kModelName));
    const std::uint16_t sum = byteSum(std::span<const Byte>(config, kBlockSize));
    const bool nameOk = std::equal(name.begin(), name.end(), record + model::kName);
    const bool sumOk = record[model::kSumLow] == (sum & 0xFF) && record[model::kSumHigh] == (sum >> 8);
    if (!nameOk || !sumOk)
        throw CliError(ExitCode::BadInput, path.string() + ": damaged: its model record does not match its configuration (" +
                                               std::string(nameOk ? "sum" : "model name") +
                                               "). Use a backup, or read the unit again");
}

} // namespace

UnitImage loadTable(const fs::path& path) {
    const std::vector<Byte> bytes = wholeFile(path);
    checkModelRecord(path, bytes);
    UnitImage image = freshImage();
    // Open takes the first 600 bytes of the configuration block; the rest is
    // kept as the file has it, so a table that passes through unchanged is
    // saved again byte for byte.
    std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(kBlockSize), kBlockSize, image.configImage.begin());
    if (openTableFile(image, path) != OpenResult::Opened)
        throw CliError(ExitCode::BadInput, path.string() + ": cannot be read");
    image.loadKeysFromDatabase();
    return image;
}

void saveTable(UnitImage& image, const fs::path& path, unsigned newFileMode) {
    // As the window's Save: the target is checked before the image is touched.
    FileReplacement replacement(path, newFileMode);
    if (!replacement.opened())
        throw CliError(ExitCode::BadInput, path.string() + ": cannot be written: " + replacement.problem());
    writeReplacement(replacement, path, assembleTableFile(image));
}

} // namespace nv::cli
