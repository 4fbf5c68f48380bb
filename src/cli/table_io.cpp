#include "cli/table_io.h"

#include "cli/exit_code.h"
#include "cli/output_files.h"
#include "cli/unit_session.h"
#include "config/table_file.h"
#include "config/table_file_check.h"

#include <algorithm>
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
    if (const std::string problem = tableFileProblem(path); !problem.empty())
        throw CliError(ExitCode::BadInput, path.string() + ": " + problem);
    std::ifstream in(path, std::ios::binary);
    std::vector<Byte> bytes(kTableFileSize);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!in) throw CliError(ExitCode::BadInput, path.string() + ": cannot be read");
    return bytes;
}

} // namespace

UnitImage loadTable(const fs::path& path) {
    const std::vector<Byte> bytes = wholeFile(path);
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

void saveTable(UnitImage& image, const fs::path& path, unsigned newFileMode, Existing existing) {
    // As the window's Save: the target is checked before the image is touched.
    FileReplacement replacement(path, newFileMode);
    if (!replacement.opened())
        throw CliError(ExitCode::BadInput, path.string() + ": cannot be written: " + replacement.problem());
    writeReplacement(replacement, path, assembleTableFile(image), existing);
}

} // namespace nv::cli
