#include "cli/table_io.h"

#include "cli/exit_code.h"
#include "cli/unit_session.h"
#include "config/table_file.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iostream>
#include <iterator>
#include <vector>

namespace nv::cli {

namespace fs = std::filesystem;

namespace {

// A table from the standard input ("-"): read up to one byte more than a
// table, so a longer stream is refused rather than cut.
std::vector<Byte> wholeInput() {
    std::vector<Byte> bytes(kTableFileSize + 1);
    std::cin.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(std::cin.gcount()));
    if (bytes.size() != kTableFileSize)
        throw CliError(ExitCode::BadInput, "the standard input holds " + std::string(bytes.size() > kTableFileSize ? "more than " : "") +
                                               std::to_string(std::min(bytes.size(), kTableFileSize)) +
                                               " bytes; a table file is " + std::to_string(kTableFileSize) + " bytes");
    return bytes;
}

std::vector<Byte> wholeFile(const fs::path& path) {
    if (path == kStandardStream) return wholeInput();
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
    if (openTableBytes(image, bytes) != OpenResult::Opened)
        throw CliError(ExitCode::BadInput, path.string() + ": cannot be read");
    image.loadKeysFromDatabase();
    return image;
}

void writeTableTo(UnitImage& image, std::ostream& out) {
    const std::vector<Byte> bytes = assembleTableFile(image);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    out.flush();
    if (!out) throw CliError(ExitCode::BadInput, "the table could not be written to the standard output");
}

void saveTable(UnitImage& image, const fs::path& path) {
    switch (saveTableFile(image, path)) {
    case SaveResult::Saved: return;
    case SaveResult::NotOpened:
        throw CliError(ExitCode::BadInput, path.string() + ": cannot be written; check the folder and its permissions");
    case SaveResult::WriteFailed:
        throw CliError(ExitCode::BadInput, path.string() + ": writing failed (disk full?); an older file of that name is unchanged");
    }
}

} // namespace nv::cli
